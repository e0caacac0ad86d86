// The notebook stocktaking's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. The delivery is set to an SFTP connection of the suite
// in the form (through the connection chooser), the export is run from its button, and the zip
// must arrive on a real SSH server on loopback.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { chromium } = require('playwright-core');

const BINARY = process.env.DATENEXPORT;
const SUITE_TOOL = process.env.VELA_SUITE_TOOL;
const TESTDATA = process.env.MOTO_TESTDATA;
const SFTP_PEER = process.env.SFTP_PEER;
const ARTEFACTS = process.env.VELA_BROWSER_ARTEFACTS || path.join(os.tmpdir(), 'vela-browser-artefacts');
const CHROMIUM = process.env.VELA_CHROMIUM || '/usr/bin/chromium';

function suiteTool(home, args, extraEnv = {}) {
  return execFileSync(SUITE_TOOL, args, { env: { ...process.env, VELA_HOME: home, ...extraEnv }, encoding: 'utf8' });
}

// Starts the SFTP server fixture and resolves with its address, user, secret and host key.
function startSftp() {
  const child = spawn(SFTP_PEER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const info = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the SFTP server did not start')), 60000);
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer);
      resolve(JSON.parse(line));
    });
    child.on('exit', (code) => reject(new Error('the SFTP server ended (' + code + ')')));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return { child, info, stop: async () => { child.stdin.end(); await exited; } };
}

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

test('notebook stocktaking delivered to an SFTP connection chosen in the form', { timeout: 300000 }, async (t) => {
  assert.ok(BINARY && SUITE_TOOL && TESTDATA && SFTP_PEER, 'DATENEXPORT, VELA_SUITE_TOOL, MOTO_TESTDATA and SFTP_PEER are set');
  fs.mkdirSync(ARTEFACTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-nbinv-browser-'));
  const sftp = startSftp();
  const peer = await sftp.info;
  suiteTool(home, ['init']);
  suiteTool(home, ['import', path.join(TESTDATA, 'suite.json')]);
  suiteTool(home, ['connection', 'add', 'NBSFTP', '--protocol', 'sftp', '--host', '127.0.0.1',
    '--port', String(peer.port), '--user', peer.user, '--host-key', peer.fingerprint,
    '--secret-env', 'NB_SECRET'], { NB_SECRET: peer.password });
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

    await t.test('the delivery is set to the SFTP connection in the settings form', async () => {
      await control(page, 'frmMain', 'btnsMenuExp').locator('button[data-entry="btnVODOveConf"]').click();
      const selection = form(page, 'frmEinstEingabe');
      await selection.waitFor();
      const item = control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li', { hasText: '(NBINVAUF)' });
      await item.locator('input').setChecked(true);
      // The check mark's round trip redraws the list; a double-click that meets the redraw is
      // lost, so it is repeated until the settings form is there.
      const f = form(page, 'frmMotoMDE');
      for (let attempt = 0; attempt < 3 && !(await f.isVisible()); attempt++) {
        await item.locator('.caption').dblclick();
        await f.waitFor({ timeout: 5000 }).catch(() => {});
      }
      await f.waitFor();
      assert.match(await f.textContent(), /Einstellungen Export für Notebook Inventuraufnahme/);
      await control(page, 'frmMotoMDE', 'rbFTPUpload').locator('input').check();
      const chooserButton = control(page, 'frmMotoMDE', 'btnFTPVerbindung');
      await page.waitForFunction(() => !document.querySelector('[data-form="frmMotoMDE"] [data-name="btnFTPVerbindung"]').disabled);
      await chooserButton.click();
      const chooser = form(page, 'frmINETVerbindung');
      await chooser.waitFor();
      await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li', { hasText: 'NBSFTP' }).click();
      await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li.selected', { hasText: 'NBSFTP' }).waitFor();
      await control(page, 'frmINETVerbindung', 'btnOk').click();
      await chooser.waitFor({ state: 'detached' });
      await page.waitForFunction(() => document.querySelector('[data-form="frmMotoMDE"] [data-name="btnFTPVerbindung"]').textContent === 'NBSFTP');
      const secure = control(page, 'frmMotoMDE', 'cbFTPSecureUpload').locator('input');
      assert.ok(await secure.isChecked(), 'secure upload is preset');
      assert.ok(!(await page.content()).includes(peer.password), 'the secret is never drawn');
      await page.screenshot({ path: path.join(ARTEFACTS, 'nbinventur-einstellungen.png') });
      await control(page, 'frmMotoMDE', 'btnOk').click();
      await f.waitFor({ state: 'detached' });
      await control(page, 'frmEinstEingabe', 'sbtnOk').click();
      await selection.waitFor({ state: 'detached' });
      const stored = suiteTool(home, ['config', 'show', 'NBINVAUF', '']);
      for (const line of ['FTPUPLOAD=1', 'FTPVERBINDUNG=NBSFTP', 'FTPSECUREUPLOAD=1', 'EXPORTVERZEICHNIS=']) {
        assert.match(stored, new RegExp('^' + line + '$', 'm'));
      }
    });

    await t.test('the export runs from its button and the zip arrives on the SFTP server', async () => {
      await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'Notebook-Inventuraufnahme' }).click();
      await assert.doesNotReject(async () => {
        for (let i = 0; i < 600; i++) {
          if (/Ende der Verarbeitung \(Batchbetrieb: False\)/.test(suiteTool(home, ['log', 'menu']))) return;
          await new Promise((r) => setTimeout(r, 100));
        }
        throw new Error('the run did not end');
      });
      await page.waitForFunction(() => !document.querySelector('[data-form="frmMain"]').classList.contains('disabled'));
      const arrived = path.join(peer.home, 'nbinvsta.zip');
      assert.ok(fs.existsSync(arrived), 'nbinvsta.zip on the server: ' + fs.readdirSync(peer.home).join(', '));
      const zip = fs.readFileSync(arrived);
      assert.equal(zip.subarray(0, 4).toString('latin1'), 'PK\x03\x04');
      assert.ok(zip.includes(Buffer.from('nbinvsta.inv')), 'the archive holds nbinvsta.inv');
      assert.deepEqual(fs.readdirSync(path.join(home, 'MDEData')), [], 'the local files are gone');
      const errors = suiteTool(home, ['log', 'errors']);
      assert.ok(!errors.includes(peer.password), 'the secret is in no log');
    });

    await t.test('ESC ends the program', async () => {
      await page.keyboard.press('Escape');
      const end = await runner.exited;
      assert.equal(end.code, 0, runner.output());
    });
  } finally {
    await context.close();
    if (runner.child.exitCode === null) runner.child.kill('SIGKILL');
    await sftp.stop();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});
