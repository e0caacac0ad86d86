// The interactive runner as a user meets it: datenexport (with the shell's test generators) on a
// temporary suite, driven through Debian's Chromium. Screenshots go to VELA_BROWSER_ARTEFACTS.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickButton, clickControl, closeRunResult, control, fillControl, form, formCaption, generatorButtons,
  openRunner, openSelection, openSettings, readControl, readRunResult, requireEnv, runFromButton,
  waitForFormGone,
} from '../testing/helpers.mjs';

async function setMark(page, index, checked) {
  const box = control(page, 'frmEinstEingabe', 'sclbVODOves').locator(`li[data-index="${index}"] input`);
  await box.setChecked(checked);
  await assert.doesNotReject(() => page.waitForFunction(
    ([i, c]) => {
      const el = document.querySelector(`[data-form="frmEinstEingabe"] [data-name="sclbVODOves"] li[data-index="${i}"] input`);
      return el && el.checked === c;
    }, [index, checked]));
}

async function waitForGeneratorButtons(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll('[data-name="btnsMenuExp"] button.generator').length === n, count);
}

test('interactive runner in the browser', { timeout: 300000 }, async (t) => {
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT_SHELLTEST'),
    prepare: (suite) => {
      // A long run for the progress and cancel steps.
      suite(['config', 'set', 'MDEDAUDE', '', 'ANZAHL=20', 'WARTEN=10', 'DATEIEN=60']);
      suite(['config', 'set', 'WEBSHOP', '', 'ANZAHL=3']);
    },
  });
  const { page } = s;

  await s.step('a request without the token is refused', async () => {
    const bare = s.url.replace(/\?token=.*/, '');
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

  await s.step('the main window opens with the fixed entries only', async () => {
    await s.open();
    await assert.doesNotReject(() => page.waitForFunction(() => document.title.startsWith('Daten-Export')));
    assert.deepEqual(await generatorButtons(page), []);
    await s.screenshot('hauptfenster-leer');
  });

  await s.step('chosen generators appear as buttons sorted by caption', async () => {
    await openSelection(page);
    assert.deepEqual(await readControl(page, 'frmEinstEingabe', 'sclbVODOves'),
      ['Frequenzmessung (FREQMESS)', 'MDE Daude (MDEDAUDE)', 'Onlineshop-Export (WEBSHOP)']);
    await setMark(page, 2, true);
    await setMark(page, 0, true);
    await s.screenshot('auswahldialog');
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    await waitForGeneratorButtons(page, 2);
    assert.deepEqual(await generatorButtons(page), ['Frequenzmessung', 'Onlineshop-Export']);

    await openSelection(page);
    await setMark(page, 1, true);
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForGeneratorButtons(page, 3);
    assert.deepEqual(await generatorButtons(page), ['Frequenzmessung', 'MDE Daude', 'Onlineshop-Export']);
    await s.screenshot('hauptfenster');
  });

  await s.step('a run shows its labelled progress with a moving bar and stops on cancel', async () => {
    await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'MDE Daude' }).click();
    const dialog = form(page, 'ProgressDialog');
    await dialog.waitFor();
    assert.match(await formCaption(page, 'ProgressDialog'), /^Verarbeitung Daude-MDE-Stammdaten$/);
    const row = (label) => page.evaluate((l) => {
      const tr = [...document.querySelectorAll('[data-form="ProgressDialog"] tr')].find((r) => r.children[0].textContent === l);
      return tr ? tr.children[1].textContent : null;
    }, label);
    const bar = () => control(page, 'ProgressDialog', 'pbDateien').evaluate((e) => Number(e.dataset.position));
    await page.waitForFunction(() => {
      const e = document.querySelector('[data-form="ProgressDialog"] [data-name="pbDateien"]');
      return e && Number(e.dataset.position) > 0;
    });
    const labels = await dialog.locator('tr td:first-child').allTextContents();
    assert.deepEqual(labels, ['Datei', 'Dateien', 'Sätze in der Datei', 'Sätze gesamt', 'Laufzeit']);
    const text = await dialog.textContent();
    for (const internal of ['FileName', 'FileCount', 'CurFileCount', 'SetCount', 'FileSetCount']) {
      assert.ok(!text.includes(internal), internal + ' is not shown');
    }
    assert.match(await row('Dateien'), /^\d+ von 60$/);
    assert.match(await row('Datei'), /testgen-\d+\.txt$/);
    assert.equal(await control(page, 'ProgressDialog', 'pbDateien').evaluate((e) => e.dataset.max), '60');
    const first = { bar: await bar(), records: Number(await row('Sätze gesamt')) };
    await page.waitForFunction((n) => {
      const e = document.querySelector('[data-form="ProgressDialog"] [data-name="pbDateien"]');
      return e && Number(e.dataset.position) > n;
    }, first.bar);
    assert.ok(await bar() > first.bar, 'the bar moves');
    assert.ok(Number(await row('Sätze gesamt')) > first.records, 'the counter moves');
    await page.waitForFunction(() => {
      const tr = [...document.querySelectorAll('[data-form="ProgressDialog"] tr')].find((r) => r.children[0].textContent === 'Laufzeit');
      return tr && tr.children[1].textContent !== '0:00';
    });
    assert.match(await row('Laufzeit'), /^\d+:\d\d$/);
    assert.ok(await form(page, 'frmMain').evaluate((e) => e.classList.contains('disabled')), 'window disabled during the run');
    await s.screenshot('fortschritt');
    await clickControl(page, 'ProgressDialog', 'btnAbbrechen');
    await waitForFormGone(page, 'ProgressDialog');
    const result = await readRunResult(page);
    assert.equal(result.status, 'abgebrochen');
    assert.equal(result.headline, 'Abgebrochen');
    // The cancel removed what the run had written.
    assert.deepEqual(result.files, []);
    await s.screenshot('ergebnis-abgebrochen');
    await closeRunResult(page);
    assert.match(s.suite(['log', 'menu']), /Abbruch der Verarbeitung \(Batchbetrieb: False\)\n.*Ergebnis: abgebrochen \(/);
  });

  await s.step('a complete run and a failing run end with their results', async () => {
    s.suite(['config', 'set', 'FREQMESS', '', 'DATEIEN=2', 'ANZAHL=5', 'WARNUNG=Speicher des Terminals fast voll']);
    await runFromButton(s, 'Frequenzmessung');
    const done = s.lastResult;
    assert.equal(done.status, 'fertig mit Warnungen');
    assert.deepEqual(done.files, [
      [path.join(s.home, 'MDEData', 'testgen-1.txt'), '35 Bytes'],
      [path.join(s.home, 'MDEData', 'testgen-2.txt'), '35 Bytes'],
    ]);
    assert.deepEqual(done.notes, [['Warnung', 'Speicher des Terminals fast voll', 'TTestGen.Verarbeiten']]);

    s.suite(['config', 'set', 'FREQMESS', '', 'FEHLER=J', 'WARNUNG=Speicher des Terminals fast voll']);
    await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'Frequenzmessung' }).click();
    const failed = await readRunResult(page);
    assert.equal(failed.status, 'fehlgeschlagen');
    assert.equal(failed.headline, 'Fehlgeschlagen');
    assert.deepEqual(failed.files, []);
    assert.deepEqual(failed.notes, [
      ['Warnung', 'Speicher des Terminals fast voll', 'TTestGen.Verarbeiten'],
      ['Fehler', 'Testfehler in Verarbeiten', 'TfrmMain.VODOveStart'],
    ]);
    await s.screenshot('ergebnis');
    await closeRunResult(page);
  });

  await s.step('the history lists every run with its status, a killed one as failed', async () => {
    // An unattended run of another process on the same suite, killed on the way.
    s.suite(['config', 'set', 'WEBSHOP', 'LANG', 'ANZAHL=1000000', 'WARTEN=2']);
    const killed = spawn(requireEnv('DATENEXPORT_SHELLTEST'), ['-N:WEBSHOP', '-L:lang'],
      { env: { ...process.env, VELA_HOME: s.home }, stdio: 'ignore' });
    const gone = new Promise((resolve) => killed.on('exit', resolve));
    const until = Date.now() + 30000;
    while (!/Start der Verarbeitung \(Batchbetrieb: True\)/.test(s.suite(['log', 'menu']))) {
      assert.ok(Date.now() < until, 'the unattended run started');
      await new Promise((r) => setTimeout(r, 100));
    }
    killed.kill('SIGKILL');
    await gone;

    await control(page, 'frmMain', 'itmFunktionen').first().click();
    await control(page, 'frmMain', 'itmVerlauf').click();
    await form(page, 'frmVerlauf').waitFor();
    const rows = () => control(page, 'frmVerlauf', 'grdLaeufe').evaluate((t) =>
      [...t.querySelectorAll('tr')].slice(1).map((tr) => [0, 1, 4].map((i) => tr.children[i].textContent)));
    assert.deepEqual(await rows(), [
      ['Onlineshop-Export', 'LANG', 'fehlgeschlagen'],
      ['Frequenzmessung', '(Standard)', 'fehlgeschlagen'],
      ['Frequenzmessung', '(Standard)', 'fertig mit Warnungen'],
      ['MDE Daude', '(Standard)', 'abgebrochen'],
    ]);
    await control(page, 'frmVerlauf', 'cmbStatus').locator('select').selectOption({ label: 'fehlgeschlagen' });
    await page.waitForFunction(() => document.querySelectorAll('[data-form="frmVerlauf"] [data-name="grdLaeufe"] tr').length === 3);
    // The failed run's own entries.
    await control(page, 'frmVerlauf', 'grdLaeufe').locator('tr').nth(2).click();
    await control(page, 'frmVerlauf', 'grdFehler').locator('td', { hasText: 'Testfehler in Verarbeiten' }).waitFor();
    await s.screenshot('verlauf');
    await clickButton(page, 'frmVerlauf', 'Schließen');
    await waitForFormGone(page, 'frmVerlauf');
  });

  await s.step('a dialog takes the focus and keeps Tab inside', async () => {
    await openSelection(page);
    const inside = () => page.evaluate(() => !!document.activeElement.closest('[data-form="frmEinstEingabe"]'));
    await page.waitForFunction(() => !!document.activeElement.closest('[data-form="frmEinstEingabe"]'));
    const reached = new Set();
    for (let i = 0; i < 25; i++) {
      await page.keyboard.press(i % 5 === 4 ? 'Shift+Tab' : 'Tab');
      assert.ok(await inside(), 'focus stays in the dialog after ' + (i + 1) + ' presses');
      reached.add(await page.evaluate(() => document.activeElement.outerHTML.slice(0, 80)));
    }
    assert.ok(reached.size > 3, 'Tab walks through the dialog');
    await clickControl(page, 'frmEinstEingabe', 'sbtnAbbrechen');
    await waitForFormGone(page, 'frmEinstEingabe');
  });

  await s.step('settings changed in the generic dialog reach the default configuration', async () => {
    await openSettings(page, { item: 'Onlineshop-Export (WEBSHOP)', form: 'frmKonfiguration', check: false });
    assert.equal(await formCaption(page, 'frmKonfiguration'), 'Konfiguration für Onlineshop-Export');
    const before = await readControl(page, 'frmKonfiguration', 'memEinstellungen');
    assert.match(before, /ANZAHL=3/);
    await fillControl(page, 'frmKonfiguration', 'memEinstellungen', before.replace('ANZAHL=3', 'ANZAHL=17'));
    await s.screenshot('einstellungen');
    await clickControl(page, 'frmKonfiguration', 'btnWeiter');
    await waitForFormGone(page, 'frmKonfiguration');
    await clickControl(page, 'frmEinstEingabe', 'sbtnAbbrechen');
    await waitForFormGone(page, 'frmEinstEingabe');
    assert.match(s.suite(['config', 'show', 'WEBSHOP', '']), /^ANZAHL=17$/m);
  });

  await s.step('ESC ends the program and the page says so and disables itself', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
    await page.waitForFunction(() => document.body.dataset.ended === 'true');
    assert.match(await page.locator('#status').textContent(), /Das Programm ist beendet/);
    const buttons = page.locator('[data-form="frmMain"] button');
    assert.ok(await buttons.count() > 0);
    for (const b of await buttons.all()) assert.ok(await b.isDisabled());
    await s.screenshot('beendet');
  });
});
