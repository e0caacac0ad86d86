// The staff-planning export's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. Files, periods (one through the calendar), criteria and
// a till whitelist for the sales file are set in the form, the settings are saved, and the export
// runs from its button; both files must hold the expected lines.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, openRunner, openSettings, requireEnv, runFromButton,
  setChecked, waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

test('staff-planning settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('ZUVEZEZ_TESTDATA');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => suite(['import', path.join(testdata, 'suite.json')]),
  });
  const { page } = s;
  await s.open();
  const zeit = path.join(s.home, 'zeit.txt');
  const umsatz = path.join(s.home, 'umsatz.csv');
  const F = 'frmZuveZEZ';

  await s.step('the settings form takes files, periods, criteria and a till whitelist', async () => {
    await openSettings(page, { item: 'Personaleinsatzplanung (ZUVEZEZ)', form: F });
    const pages = control(page, F, 'pgcMain').locator('.tabs button').filter({ visible: true });

    await fillControl(page, F, 'edtZeitExportFilename', zeit);
    await setChecked(page, F, 'rbZeitVonBis');
    await fillControl(page, F, 'edtZeitDateFrom', '06.05.2026');
    // The end date through the calendar: it opens on the field's month; a day goes back.
    await fillControl(page, F, 'edtZeitDateTo', '20.05.2026');
    await clickControl(page, F, 'btnZeitDateTo');
    await control(page, 'frmDatum', 'lblMonat').filter({ hasText: 'Mai 2026' }).waitFor();
    await control(page, 'frmDatum', 'barWoche2').locator('button[data-entry="2026-05-09"]').click();
    await waitForFormGone(page, 'frmDatum');
    await waitForValue(page, F, 'edtZeitDateTo', '09.05.2026');

    await pages.filter({ hasText: 'Umsätze' }).first().click();
    // The sales file through the save dialog.
    await clickControl(page, F, 'btnUmsatzExportFileName');
    await control(page, 'frmSpeichern', 'lbEintraege').waitFor();
    await fillControl(page, 'frmSpeichern', 'edtOrdner', s.home);
    await fillControl(page, 'frmSpeichern', 'edtDateiname', 'umsatz.csv');
    await clickControl(page, 'frmSpeichern', 'btnOk');
    await waitForFormGone(page, 'frmSpeichern');
    await waitForValue(page, F, 'edtUmsatzExportFileName', umsatz);
    await setChecked(page, F, 'rbUmsatzVonBis');
    await fillControl(page, F, 'edtUmsatzDateFrom', '06.05.2026');
    await fillControl(page, F, 'edtUmsatzDateTo', '09.05.2026');
    // The stored default is "keine" for every column; the form wants the first one chosen.
    await control(page, F, 'cbWWSKrit1').selectOption({ label: 'Filialnummer' });
    await waitForValue(page, F, 'cbWWSKrit1', 'Filialnummer');
    await control(page, F, 'cbWWSKrit2').selectOption({ label: 'Rechnernummer' });
    await waitForValue(page, F, 'cbWWSKrit2', 'Rechnernummer');

    await pages.filter({ hasText: 'Rechnerauswahl' }).click();
    // The sales frame's controls carry its name (the working-time frame has the same ones).
    const U = 'FilialAuswahlFrame_Umsaetze';
    await control(page, F, U + '.cmbVorgehen').selectOption({ label: 'Rechner (nur ausgewählte)' });
    await waitForValue(page, F, U + '.cmbVorgehen', 'Rechner (nur ausgewählte)');
    const tills = control(page, F, U + '.RechnerAuswahlView.clbRechner');
    await tills.locator('li', { hasText: '0021 Kasse Nord' }).locator('input').setChecked(true);
    await tills.locator('li', { hasText: '0021 Kasse Nord' }).locator('input:checked').waitFor();
    await s.screenshot('zuvezez-rechnerauswahl');
    await clickControl(page, F, 'btnOk');
    await waitForFormGone(page, F);

    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'ZUVEZEZ', '']);
    for (const line of ['ZEITKIND=VB', 'ZEITFROM=06.05.2026', 'ZEITTO=09.05.2026', 'UMSATZKIND=VB',
      'UMSATZKRIT1=1', 'UMSATZKRIT2=3', 'UMSATZKRIT3=0', 'UMSATZFILENAME=' + umsatz]) {
      assert.match(stored, new RegExp('^' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm'));
    }
  });

  await s.step('the export runs from its button and writes both files', async () => {
    await runFromButton(s, 'Personaleinsatzplanung');
    assert.match(s.lastResult.status, /^fertig/);
    assert.equal(fs.readFileSync(zeit, 'latin1'), fs.readFileSync(path.join(testdata, 'zeit.txt'), 'latin1'));
    // Only till 21's booked sales lines.
    assert.equal(fs.readFileSync(umsatz, 'latin1'), [
      '20260508;14:05;2;21;;0021000000003;7;89,90;59,90;1,00',
      '20260509;10:00;2;21;;0021000000004;7;-59,95;-41,45;-1,00',
      '20260509;10:30;2;21;;0021000000005;7;-6,25;-4,25;-1,00',
      '20260509;11:00;2;21;;0021000000006;7;-3,10;-2,10;-1,00',
    ].map((l) => l + '\r\n').join(''));
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
