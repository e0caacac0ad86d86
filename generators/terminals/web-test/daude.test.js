// The Daude export's settings form as a user meets it: the shipped datenexport on a small suite,
// driven through Debian's Chromium. The settings are opened from the selection dialog, changed,
// confirmed, and the export is run from its button; its files must equal the expected ones.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const BINARY = process.env.DATENEXPORT;
const SUITE_TOOL = process.env.VELA_SUITE_TOOL;
const TESTDATA = process.env.DAUDE_TESTDATA;
const ARTEFACTS = process.env.VELA_BROWSER_ARTEFACTS || path.join(os.tmpdir(), 'vela-browser-artefacts');
const CHROMIUM = process.env.VELA_CHROMIUM || '/usr/bin/chromium';
const FILES = ['filstamm.mde', 'mabstamm.mde', 'artstamm.mde', 'eanstamm.mde', 'qazstamm.mde', 'wgrstamm.mde'];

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
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/Daten-Export: (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => reject(new Error('runner ended (' + code + '): ' + out)));
  });
  return { child, url, exited, output: () => out };
}

const form = (page, name) => page.locator(`[data-form="${name}"]`);
const control = (page, formName, name) => form(page, formName).locator(`[data-name="${name}"]`);

test('Daude settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  assert.ok(BINARY && SUITE_TOOL && TESTDATA, 'DATENEXPORT, VELA_SUITE_TOOL and DAUDE_TESTDATA are set');
  fs.mkdirSync(ARTEFACTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-daude-browser-'));
  suiteTool(home, 'init');
  suiteTool(home, 'import', path.join(TESTDATA, 'suite.json'));
  const runner = startRunner(home);
  const url = await runner.url;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1100, height: 800 },
  });
  const page = context.pages()[0] || await context.newPage();
  try {
    await page.goto(url);
    await form(page, 'frmMain').waitFor();

    await t.test('the settings form opens from the selection dialog and keeps the changes', async () => {
      await control(page, 'frmMain', 'btnsMenuExp').locator('button[data-entry="btnVODOveConf"]').click();
      const selection = form(page, 'frmEinstEingabe');
      await selection.waitFor();
      const item = control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li', { hasText: 'MDE Daude (MDEDAUDE)' });
      await item.locator('input').setChecked(true);
      // The check mark's round trip redraws the list; a double-click that meets the redraw is
      // lost, so it is repeated until the settings form is there.
      const f = form(page, 'frmDaudeMDE');
      for (let attempt = 0; attempt < 3 && !(await f.isVisible()); attempt++) {
        await item.locator('.caption').dblclick();
        await f.waitFor({ timeout: 5000 }).catch(() => {});
      }
      await f.waitFor();
      const merkmalNr = control(page, 'frmDaudeMDE', 'cmbMerkmalNr');
      assert.ok(await merkmalNr.isDisabled(), 'the feature number waits for the feature choice');
      await control(page, 'frmDaudeMDE', 'rbMerkmal').locator('input').check();
      await page.waitForFunction(() => !document.querySelector('[data-form="frmDaudeMDE"] [data-name="cmbMerkmalNr"]').disabled);
      await merkmalNr.selectOption({ label: '2' });

      await control(page, 'frmDaudeMDE', 'pcOptions').locator('.tabs button', { hasText: 'Selektion' }).click();
      const edit = control(page, 'frmDaudeMDE', 'edtWGN');
      await edit.waitFor();
      await edit.fill('12');
      await page.waitForFunction(() => document.querySelector('[data-form="frmDaudeMDE"] [data-name="edtWGN"]').value === '12');
      await control(page, 'frmDaudeMDE', 'btnPlus').click();
      await control(page, 'frmDaudeMDE', 'lbWGN').locator('li', { hasText: '12' }).waitFor();
      assert.equal(await edit.inputValue(), '');

      await control(page, 'frmDaudeMDE', 'pcOptions').locator('.tabs button', { hasText: 'Speicher' }).click();
      await control(page, 'frmDaudeMDE', 'cbEANExport').locator('input').check();
      await control(page, 'frmDaudeMDE', 'lbMem').locator('li', { hasText: '128,0 MB' }).click();
      await control(page, 'frmDaudeMDE', 'lbMem').locator('li.selected', { hasText: '128,0 MB' }).waitFor();
      await page.screenshot({ path: path.join(ARTEFACTS, 'daude-einstellungen.png') });
      await control(page, 'frmDaudeMDE', 'btnOk').click();
      await f.waitFor({ state: 'detached' });

      await control(page, 'frmEinstEingabe', 'sbtnOk').click();
      await selection.waitFor({ state: 'detached' });
      const stored = suiteTool(home, 'config', 'show', 'MDEDAUDE', '');
      for (const line of ['LIEFART=0', 'MERKMAL=1', 'MERKMALNR=2', 'EANEXPORT=1', 'MDEMEM=128,0 MB', 'WGN0=12']) {
        assert.match(stored, new RegExp('^' + line + '$', 'm'));
      }
    });

    await t.test('the export runs from its button and writes the expected files', async () => {
      await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'MDE Daude' }).click();
      await assert.doesNotReject(async () => {
        for (let i = 0; i < 600; i++) {
          if (/Ende der Verarbeitung \(Batchbetrieb: False\)/.test(suiteTool(home, 'log', 'menu'))) return;
          await new Promise((r) => setTimeout(r, 100));
        }
        throw new Error('the run did not end');
      });
      await page.waitForFunction(() => !document.querySelector('[data-form="frmMain"]').classList.contains('disabled'));
      const data = path.join(home, 'MDEData');
      const expected = path.join(TESTDATA, 'merkmal-wgn');
      for (const name of FILES) {
        const want = path.join(expected, name);
        assert.equal(fs.existsSync(path.join(data, name)), fs.existsSync(want), name);
        if (fs.existsSync(want)) assert.ok(fs.readFileSync(path.join(data, name)).equals(fs.readFileSync(want)), name);
      }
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
