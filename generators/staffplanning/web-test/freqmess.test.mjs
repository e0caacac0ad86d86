// The footfall export's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. Branches, period, window and destination are set in
// the form, the settings are saved, and the export runs from its button; the file must hold the
// expected lines of the chosen branches.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, openRunner, openSettings, requireEnv, runFromButton,
  setChecked, waitForEnabled, waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

test('footfall settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('FREQMESS_TESTDATA');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => suite(['import', path.join(testdata, 'suite.json')]),
  });
  const { page } = s;
  await s.open();
  const target = path.join(s.home, 'frequenz.csv');
  const F = 'frmFreqMess';

  await s.step('the settings form takes branches, period, window and destination', async () => {
    await openSettings(page, { item: 'Frequenzmessung (FREQMESS)', form: F });
    const pages = control(page, F, 'pcOptions').locator('.tabs button');

    await pages.filter({ hasText: 'Filialen' }).click();
    const list = control(page, F, 'chbFilialen');
    await list.locator('li', { hasText: 'Filiale Köln - 2' }).waitFor();
    // All, none, then the two branches of the run.
    await clickControl(page, F, 'btnAlle');
    await page.waitForFunction(() => [...document.querySelectorAll('[data-name="chbFilialen"] input')].every((b) => b.checked));
    await clickControl(page, F, 'btnKeine');
    await page.waitForFunction(() => [...document.querySelectorAll('[data-name="chbFilialen"] input')].every((b) => !b.checked));
    for (const item of ['Filiale Köln - 2', 'Filiale Bonn - 7']) {
      await list.locator('li', { hasText: item }).locator('input').setChecked(true);
      await list.locator('li', { hasText: item }).locator('input:checked').waitFor();
    }

    await pages.filter({ hasText: 'Zeitraum' }).click();
    await setChecked(page, F, 'rbZeitVonBis');
    await fillControl(page, F, 'edtDatumVon', '2026-03-02');
    // The end date through the calendar: the dialog opens on the field's month, a click on a day
    // writes it back.
    await fillControl(page, F, 'edtDatumBis', '2026-03-20');
    await clickControl(page, F, 'btnDatumBis');
    await control(page, 'frmDatum', 'lblMonat').filter({ hasText: 'März 2026' }).waitFor();
    await s.screenshot('freqmess-kalender');
    await control(page, 'frmDatum', 'barWoche2').locator('button[data-entry="2026-03-03"]').click();
    await waitForFormGone(page, 'frmDatum');
    await waitForValue(page, F, 'edtDatumBis', '2026-03-03');
    await fillControl(page, F, 'edtUhrzeitVon', '09:00');
    await fillControl(page, F, 'edtUhrzeitBis', '20:00');

    await pages.filter({ hasText: 'Speicherort' }).click();
    await setChecked(page, F, 'rbExportToFTP');
    await waitForEnabled(page, F, 'edtFTPExportFileName');
    await waitForEnabled(page, F, 'dspDateiname', false);
    await setChecked(page, F, 'rbExportToDisk');
    await waitForEnabled(page, F, 'dspDateiname');
    // The file name through the save dialog: the suite folder typed, a name without extension.
    await clickControl(page, F, 'btnDateiname');
    await control(page, 'frmSpeichern', 'lbEintraege').waitFor();
    await s.screenshot('freqmess-speichern');
    await fillControl(page, 'frmSpeichern', 'edtOrdner', s.home);
    await fillControl(page, 'frmSpeichern', 'edtDateiname', 'frequenz');
    await clickControl(page, 'frmSpeichern', 'btnOk');
    await waitForFormGone(page, 'frmSpeichern');
    await waitForValue(page, F, 'dspDateiname', target);
    await s.screenshot('freqmess-einstellungen');
    await clickControl(page, F, 'btnOk');
    await waitForFormGone(page, F);

    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'FREQMESS', '']);
    for (const line of ['EXPMEDIUM=DISC', 'FILIALE0=2', 'FILIALE1=7', 'UHRVON=09:00', 'UHRBIS=20:00',
      'ZEITRART=VB', 'DATUMVON=02.03.2026', 'ZDATUMBIS=03.03.2026', 'EXPORTDATEINAME=' + target]) {
      assert.match(stored, new RegExp('^' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm'));
    }
  });

  await s.step('the export runs from its button and writes the lines of the chosen branches', async () => {
    await runFromButton(s, 'Frequenzmessung');
    assert.match(s.lastResult.status, /^fertig/);
    // The expected file of the three-branch case, without branch 1 (GLN 4012345000009).
    const expected = fs.readFileSync(path.join(testdata, 'zwei-tage.csv'), 'latin1')
      .split('\r\n').filter((l) => l && !l.startsWith('4012345000009,')).map((l) => l + '\r\n').join('');
    assert.equal(fs.readFileSync(target, 'latin1'), expected);
    assert.equal(expected.split('\r\n').length - 1, 44);
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
