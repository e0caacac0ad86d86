// The interactive runner as a user meets it: datenexport (with the shell's test generators) on a
// temporary suite, driven through Debian's Chromium. Screenshots go to VELA_BROWSER_ARTEFACTS.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const BINARY = process.env.DATENEXPORT_SHELLTEST;
const SUITE_TOOL = process.env.VELA_SUITE_TOOL;
const ARTEFACTS = process.env.VELA_BROWSER_ARTEFACTS || path.join(os.tmpdir(), 'vela-browser-artefacts');
const CHROMIUM = process.env.VELA_CHROMIUM || '/usr/bin/chromium';

function suiteTool(home, ...args) {
  return execFileSync(SUITE_TOOL, args, { env: { ...process.env, VELA_HOME: home }, encoding: 'utf8' });
}

// Starts the runner and resolves with its printed address.
function startRunner(home) {
  const child = spawn(BINARY, [], {
    env: { ...process.env, VELA_HOME: home, VELA_HTTP_PORT: '0' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const url = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address printed: ' + out)), 60000);
    const seen = (d) => {
      out += d;
      const m = out.match(/Daten-Export: (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on('data', seen);
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => reject(new Error('runner ended (' + code + '): ' + out)));
  });
  return { child, url, exited, output: () => out };
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1100, height: 800 },
  });
  return { context, profile };
}

const form = (page, name) => page.locator(`[data-form="${name}"]`);
const control = (page, formName, name) => form(page, formName).locator(`[data-name="${name}"]`);

async function generatorButtons(page) {
  return page.locator('[data-name="btnsMenuExp"] button.generator').allTextContents();
}

async function openSelection(page) {
  await control(page, 'frmMain', 'btnsMenuExp').locator('button[data-entry="btnVODOveConf"]').click();
  await form(page, 'frmEinstEingabe').waitFor();
}

async function setMark(page, index, checked) {
  const box = control(page, 'frmEinstEingabe', 'sclbVODOves').locator(`li[data-index="${index}"] input`);
  await box.setChecked(checked);
  await assert.doesNotReject(() => page.waitForFunction(
    ([i, c]) => {
      const el = document.querySelector(`[data-form="frmEinstEingabe"] [data-name="sclbVODOves"] li[data-index="${i}"] input`);
      return el && el.checked === c;
    }, [index, checked]));
}

test('interactive runner in the browser', { timeout: 300000 }, async (t) => {
  assert.ok(BINARY, 'DATENEXPORT_SHELLTEST names the runner to test');
  fs.mkdirSync(ARTEFACTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-browser-suite-'));
  suiteTool(home, 'init');
  // A long run for the progress and cancel steps.
  suiteTool(home, 'config', 'set', 'MDEDAUDE', '', 'ANZAHL=200000', 'WARTEN=2');
  suiteTool(home, 'config', 'set', 'WEBSHOP', '', 'ANZAHL=3');
  const runner = startRunner(home);
  const url = await runner.url;
  const { context, profile } = await launchBrowser();
  const page = context.pages()[0] || await context.newPage();
  try {
    await t.test('a request without the token is refused', async () => {
      const bare = url.replace(/\?token=.*/, '');
      const refused = await fetch(bare);
      assert.equal(refused.status, 403);
      const state = await fetch(bare + 'state?since=-1');
      assert.equal(state.status, 403);
      const event = await fetch(bare + 'event', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"form":1,"event":"key","value":"Escape"}',
      });
      assert.equal(event.status, 403);
      const response = await page.goto(bare);
      assert.equal(response.status(), 403);
    });

    await t.test('the main window opens with the fixed entries only', async () => {
      await page.goto(url);
      await form(page, 'frmMain').waitFor();
      await assert.doesNotReject(() => page.waitForFunction(() => document.title.startsWith('Daten-Export')));
      assert.deepEqual(await generatorButtons(page), []);
      await page.screenshot({ path: path.join(ARTEFACTS, 'hauptfenster-leer.png') });
    });

    await t.test('chosen generators appear as buttons sorted by caption', async () => {
      await openSelection(page);
      const items = await control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li').allTextContents();
      assert.deepEqual(items, ['Frequenzmessung (FREQMESS)', 'MDE Daude (MDEDAUDE)', 'Onlineshop-Export (WEBSHOP)']);
      await setMark(page, 2, true);
      await setMark(page, 0, true);
      await page.screenshot({ path: path.join(ARTEFACTS, 'auswahldialog.png') });
      await control(page, 'frmEinstEingabe', 'sbtnOk').click();
      await form(page, 'frmEinstEingabe').waitFor({ state: 'detached' });
      await page.waitForFunction(() => document.querySelectorAll('[data-name="btnsMenuExp"] button.generator').length === 2);
      assert.deepEqual(await generatorButtons(page), ['Frequenzmessung', 'Onlineshop-Export']);

      await openSelection(page);
      await setMark(page, 1, true);
      await control(page, 'frmEinstEingabe', 'sbtnOk').click();
      await page.waitForFunction(() => document.querySelectorAll('[data-name="btnsMenuExp"] button.generator').length === 3);
      assert.deepEqual(await generatorButtons(page), ['Frequenzmessung', 'MDE Daude', 'Onlineshop-Export']);
      await page.screenshot({ path: path.join(ARTEFACTS, 'hauptfenster.png') });
    });

    await t.test('a run shows its progress and stops on cancel', async () => {
      await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'MDE Daude' }).click();
      const dialog = form(page, 'ProgressDialog');
      await dialog.waitFor();
      assert.match(await dialog.locator('.titlebar .caption').textContent(), /^Verarbeitung Daude-MDE-Stammdaten$/);
      const setCount = () => dialog.locator('tr', { hasText: 'SetCount' }).locator('td').nth(1).textContent();
      await page.waitForFunction(() => {
        const row = [...document.querySelectorAll('[data-form="ProgressDialog"] tr')].find((r) => r.textContent.startsWith('SetCount'));
        return row && Number(row.children[1].textContent) > 0;
      });
      const first = Number(await setCount());
      await page.waitForFunction((n) => {
        const row = [...document.querySelectorAll('[data-form="ProgressDialog"] tr')].find((r) => r.textContent.startsWith('SetCount'));
        return row && Number(row.children[1].textContent) > n;
      }, first);
      assert.ok(Number(await setCount()) > first, 'the counter moves');
      assert.ok(await form(page, 'frmMain').evaluate((e) => e.classList.contains('disabled')), 'window disabled during the run');
      await page.screenshot({ path: path.join(ARTEFACTS, 'lauf.png') });
      await control(page, 'ProgressDialog', 'btnAbbrechen').click();
      await dialog.waitFor({ state: 'detached' });
      await page.waitForFunction(() => !document.querySelector('[data-form="frmMain"]').classList.contains('disabled'));
      const menu = suiteTool(home, 'log', 'menu');
      assert.match(menu, /Abbruch der Verarbeitung \(Batchbetrieb: False\)/);
    });

    await t.test('settings changed in the generic dialog reach the default configuration', async () => {
      await openSelection(page);
      await control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li[data-index="2"] .caption').dblclick();
      const dlg = form(page, 'frmKonfiguration');
      await dlg.waitFor();
      assert.equal(await dlg.locator('.titlebar .caption').textContent(), 'Konfiguration für Onlineshop-Export');
      const memo = dlg.locator('[data-name="memEinstellungen"] textarea');
      const before = await memo.inputValue();
      assert.match(before, /ANZAHL=3/);
      await memo.fill(before.replace('ANZAHL=3', 'ANZAHL=17'));
      await page.screenshot({ path: path.join(ARTEFACTS, 'einstellungen.png') });
      await control(page, 'frmKonfiguration', 'btnWeiter').click();
      await dlg.waitFor({ state: 'detached' });
      await control(page, 'frmEinstEingabe', 'sbtnAbbrechen').click();
      await form(page, 'frmEinstEingabe').waitFor({ state: 'detached' });
      const stored = suiteTool(home, 'config', 'show', 'WEBSHOP', '');
      assert.match(stored, /^ANZAHL=17$/m);
    });

    await t.test('ESC ends the program', async () => {
      await page.keyboard.press('Escape');
      const end = await runner.exited;
      assert.equal(end.code, 0, runner.output());
    });
  } finally {
    await context.close();
    if (runner.child.exitCode === null) runner.child.kill('SIGKILL');
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});
