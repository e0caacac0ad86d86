// Shared support of the browser tests of every generator family (node's test runner, Debian's
// Chromium through playwright-core): a runner binary on a fresh suite (VELA_HOME) with the address
// and token it prints, a browser with a fresh profile, screenshots of failed steps in
// VELA_BROWSER_ARTEFACTS, a clean shutdown, and the page actions the tests share.
//
//   import { test } from 'node:test';
//   import { openRunner, openSettings, clickButton } from '../../../shell/web/testing/helpers.mjs';
//
//   test('settings of my export', { timeout: 300000 }, async (t) => {
//     const s = await openRunner(t, { binary: process.env.DATENEXPORT, prepare: (suite) => suite(['import', file]) });
//     await s.open();
//     await s.step('the form keeps the changes', async () => {
//       await openSettings(s.page, { item: '(MYEXPORT)', form: 'frmMyExport' });
//       await clickButton(s.page, 'frmMyExport', 'OK');
//     });
//   });
//
// Environment: VELA_SUITE_TOOL (vela-suite), VELA_BROWSER_ARTEFACTS (screenshots; a folder under
// the system's temporary folder when unset), VELA_CHROMIUM (default /usr/bin/chromium). The
// playwright-core package is found through NODE_PATH (the build folder's node_modules).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

// ES modules do not search NODE_PATH; the CommonJS loader does.
const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

export const ARTEFACTS = process.env.VELA_BROWSER_ARTEFACTS || path.join(os.tmpdir(), 'vela-browser-artefacts');
const CHROMIUM = process.env.VELA_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const ADDRESS = /^[^\n:]+: (http:\/\/127\.0\.0\.1:\d+\/\?token=([0-9a-f]{64}))$/m;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const slug = (text) => text.toLowerCase().replace(/[^a-z0-9äöüß]+/g, '-').replace(/^-|-$/g, '').slice(0, 80);

// The value of an environment variable the test needs; fails the test when it is unset.
export function requireEnv(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is set`);
  return value;
}

// vela-suite on the suite in home; returns its standard output.
export function suiteTool(home, args, extraEnv = {}) {
  return execFileSync(requireEnv('VELA_SUITE_TOOL'), args,
    { env: { ...process.env, VELA_HOME: home, ...extraEnv }, encoding: 'utf8' });
}

// Starts a runner binary on the suite in home with a free port (args: its parameters, e.g.
// ['-IMPORT'] for the importer). address resolves with the printed { url, token } (the url
// carries the token); exited with { code, signal }.
export function startRunner(binary, home, extraEnv = {}, args = []) {
  const child = spawn(binary, args, {
    env: { ...process.env, VELA_HOME: home, VELA_HTTP_PORT: '0', ...extraEnv },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no address printed: ' + out)), 60000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(ADDRESS);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], token: m[2] });
      }
    });
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('runner ended (' + code + '): ' + out));
    });
  });
  address.catch(() => {});
  return { child, address, exited, output: () => out };
}

// Ends a child process: SIGTERM (the suite's stop request), SIGKILL when it is still there after
// the grace period.
export async function stopProcess(child, exited, graceMs = 10000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const ended = await Promise.race([exited.then(() => true), sleep(graceMs).then(() => false)]);
  if (!ended) {
    child.kill('SIGKILL');
    await exited;
  }
}

// Debian's Chromium with a fresh profile folder; close() ends it and removes the profile.
export async function launchBrowser({ viewport = { width: 1100, height: 800 } } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-chromium-'));
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, viewport,
    });
    const page = context.pages()[0] || await context.newPage();
    const close = async () => {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    };
    return { context, page, close };
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
}

// A helper process that prints one line of JSON about itself (a test server on loopback) and
// ends when its standard input closes. info resolves with the parsed line.
export function startPeer(binary, args = []) {
  const child = spawn(binary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const info = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(binary + ' did not start')), 60000);
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer);
      resolve(JSON.parse(line));
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(binary + ' ended (' + code + ')'));
    });
  });
  info.catch(() => {});
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.stdin.end();
    await exited;
  };
  return { child, info, stop };
}

// One runner on a fresh suite with a browser, ended and removed when the test t ends.
//   binary   the runner to start
//   prepare  called with suite(args, extraEnv) (vela-suite on the new suite) and the suite's
//            folder after `init`, before the runner starts
//   env      more environment for the runner
//   args     the runner's parameters (['-IMPORT']: the importer)
// The session: home, url, token, page, runner ({ child, exited, output }), suite(args,
// extraEnv), open() (the address in the page, the main window there), step(name, fn) (a subtest
// whose failure leaves a screenshot), screenshot(name), close().
export async function openRunner(t, { binary, prepare, env = {}, viewport, args = [] } = {}) {
  assert.ok(binary, 'the runner binary is named');
  fs.mkdirSync(ARTEFACTS, { recursive: true });
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-browser-suite-'));
  const suite = (args, extraEnv = {}) => suiteTool(home, args, extraEnv);
  let runner = null;
  let browser = null;
  const close = async () => {
    if (browser) await browser.close();
    if (runner) await stopProcess(runner.child, runner.exited);
    fs.rmSync(home, { recursive: true, force: true });
  };
  t.after(close);

  suite(['init']);
  if (prepare) await prepare(suite, home);
  runner = startRunner(binary, home, env, args);
  const { url, token } = await runner.address;
  browser = await launchBrowser({ viewport });
  const page = browser.page;

  const screenshot = (name) => page.screenshot({ path: path.join(ARTEFACTS, name.endsWith('.png') ? name : name + '.png') });
  return {
    home, url, token, page, runner, suite, close, screenshot,
    async open() {
      await page.goto(url);
      await waitForForm(page, 'frmMain');
    },
    step(name, fn) {
      return t.test(name, async (st) => {
        try {
          await fn(st);
        } catch (e) {
          await screenshot(`${slug(t.name)}--${slug(name)}--failed`).catch(() => {});
          throw e;
        }
      });
    },
  };
}

// ---- the page ----

export const form = (page, name) => page.locator(`[data-form="${name}"]`);
export const control = (page, formName, name) => form(page, formName).locator(`[data-name="${name}"]`);

export async function waitForForm(page, name, options = {}) {
  await form(page, name).waitFor(options);
}

export async function waitForFormGone(page, name) {
  await form(page, name).waitFor({ state: 'detached' });
}

// The caption in a form's title bar.
export async function formCaption(page, name) {
  return form(page, name).locator('.titlebar .caption').textContent();
}

// Clicks the button of the form that shows exactly this caption.
export async function clickButton(page, formName, caption) {
  await form(page, formName).getByRole('button', { name: caption, exact: true }).click();
}

// Clicks a button (or any clickable control) of the form by its component name.
export async function clickControl(page, formName, name) {
  await control(page, formName, name).click();
}

// What a control shows, by its kind: the text of an edit, memo, date or combo box, the check
// mark of a check box or radio button, the item texts of a list, the caption of anything else.
export async function readControl(page, formName, name) {
  return control(page, formName, name).first().evaluate((e) => {
    const inner = (sel) => (e.matches(sel) ? e : e.querySelector(sel));
    switch (e.dataset.kind) {
      case 'edit':
      case 'date':
        return inner('input').value;
      case 'memo':
        return inner('textarea').value;
      case 'checkbox':
      case 'radio':
        return inner('input').checked;
      case 'combo': {
        const select = inner('select');
        if (!select) return inner('input').value;
        return select.selectedOptions.length ? select.selectedOptions[0].textContent : '';
      }
      case 'listbox':
      case 'checklist':
        return [...e.querySelectorAll('li')].map((li) => li.textContent);
      default:
        return e.textContent;
    }
  });
}

// Waits until readControl gives the expected value (compared deeply).
export async function waitForValue(page, formName, name, expected, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await readControl(page, formName, name).catch((e) => e.message);
    try {
      assert.deepEqual(last, expected);
      return;
    } catch (e) {
      if (Date.now() > until) throw new Error(`${formName}.${name} shows ${JSON.stringify(last)}, not ${JSON.stringify(expected)}`);
    }
    await sleep(50);
  }
}

// Waits until the control is enabled (or disabled) in the drawing.
export async function waitForEnabled(page, formName, name, enabled = true) {
  await page.waitForFunction(([f, n, on]) => {
    const e = document.querySelector(`[data-form="${f}"] [data-name="${n}"]`);
    if (!e) return false;
    const target = e.matches('input, select, textarea, button') ? e : e.querySelector('input, select, textarea, button');
    const disabled = e.classList.contains('disabled') || (target ? target.disabled : false);
    return disabled !== on;
  }, [formName, name, enabled]);
}

// The input element of a control: the control's element itself, or the one inside the field
// that carries its caption.
async function inputOf(page, formName, name, selector) {
  const c = control(page, formName, name).first();
  return (await c.evaluate((e, sel) => e.matches(sel), selector)) ? c : c.locator(selector).first();
}

// Types into an edit or memo and waits until the drawing shows the text.
export async function fillControl(page, formName, name, text) {
  await (await inputOf(page, formName, name, 'input, textarea')).fill(text);
  await waitForValue(page, formName, name, text);
}

// Sets the check mark of a check box (or checks a radio button).
export async function setChecked(page, formName, name, checked = true) {
  await (await inputOf(page, formName, name, 'input')).setChecked(checked);
}

// ---- the runner's main window and selection dialog ----

// The captions of the generator buttons of the export bar.
export async function generatorButtons(page) {
  return page.locator('[data-name="btnsMenuExp"] button.generator').allTextContents();
}

export async function waitForMainWindowEnabled(page) {
  await page.waitForFunction(() => {
    const main = document.querySelector('[data-form="frmMain"]');
    return main && !main.classList.contains('disabled');
  });
}

// Opens the selection dialog from the main window.
export async function openSelection(page) {
  await control(page, 'frmMain', 'btnsMenuExp').locator('button[data-entry="btnVODOveConf"]').click();
  await waitForForm(page, 'frmEinstEingabe');
}

// Opens a generator's settings form from the selection dialog (opened first when it is not
// open): the entry whose text contains item is checked (unless check is false) and
// double-clicked until the form named form is there.
export async function openSettings(page, { item, form: formName, check = true }) {
  if (!(await form(page, 'frmEinstEingabe').isVisible())) await openSelection(page);
  const entry = control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li', { hasText: item });
  if (check) await entry.locator('input').setChecked(true);
  // The check mark's round trip redraws the list; a double-click that meets the redraw is lost,
  // so it is repeated until the settings form is there.
  const settings = form(page, formName);
  for (let attempt = 0; attempt < 3 && !(await settings.isVisible()); attempt++) {
    await entry.locator('.caption').dblclick();
    await settings.waitFor({ timeout: 5000 }).catch(() => {});
  }
  await settings.waitFor();
  return settings;
}

// The result dialog at the end of a run, once it is there: { status ("fertig", "fertig mit
// Warnungen", "abgebrochen", "fehlgeschlagen"), headline, files: [[path, size]], notes: [[level,
// text, operation]] }.
export async function readRunResult(page, timeoutMs = 60000) {
  await waitForForm(page, 'frmErgebnis', { timeout: timeoutMs });
  return form(page, 'frmErgebnis').evaluate((f) => {
    const rows = (name) => [...f.querySelectorAll(`[data-name="${name}"] tr`)].slice(1)
      .map((tr) => [...tr.children].map((td) => td.textContent));
    return {
      status: f.dataset.status,
      headline: f.querySelector('[data-name="lblStatus"]').textContent,
      files: rows('grdDateien'),
      notes: rows('grdMeldungen'),
    };
  });
}

// Closes the result dialog of a run and waits for the main window.
export async function closeRunResult(page) {
  await clickButton(page, 'frmErgebnis', 'OK');
  await waitForFormGone(page, 'frmErgebnis');
  await waitForMainWindowEnabled(page);
}

// Runs a generator from its button in the main window, waits for the result of the run and
// closes it. Returns the menu log; the result is in session.lastResult.
export async function runFromButton(session, caption, timeoutMs = 60000) {
  await session.page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: caption }).click();
  session.lastResult = await readRunResult(session.page, timeoutMs);
  await closeRunResult(session.page);
  return session.suite(['log', 'menu']);
}
