// The interactive runner as a user meets it: datenexport (with the shell's test generators) on a
// temporary suite, driven through Debian's Chromium. Screenshots go to VELA_BROWSER_ARTEFACTS.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, form, formCaption, generatorButtons, openRunner,
  openSelection, openSettings, readControl, requireEnv, waitForFormGone, waitForMainWindowEnabled,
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
      suite(['config', 'set', 'MDEDAUDE', '', 'ANZAHL=200000', 'WARTEN=2']);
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

  await s.step('a run shows its progress and stops on cancel', async () => {
    await page.locator('[data-name="btnsMenuExp"] button.generator', { hasText: 'MDE Daude' }).click();
    const dialog = form(page, 'ProgressDialog');
    await dialog.waitFor();
    assert.match(await formCaption(page, 'ProgressDialog'), /^Verarbeitung Daude-MDE-Stammdaten$/);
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
    await s.screenshot('lauf');
    await clickControl(page, 'ProgressDialog', 'btnAbbrechen');
    await waitForFormGone(page, 'ProgressDialog');
    await waitForMainWindowEnabled(page);
    assert.match(s.suite(['log', 'menu']), /Abbruch der Verarbeitung \(Batchbetrieb: False\)/);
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

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
