// The limit planning's settings form as a user meets it: the shipped datenexport on the small
// suite of the C++ tests, driven through Debian's Chromium. The season comes from the season
// dialog, the plan groups from the "EIGEN" selection, LBV is typed into the grid, the branches are
// checked, the settings are saved, and the export runs from its button: the workbook is written
// into the export folder, named in the run's result, and its link there downloads it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, closeRunResult, control, fillControl, openRunner, openSettings, readRunResult,
  requireEnv, setChecked, waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

test('limit-planning settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('QUOTAPLAN_TESTDATA');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => {
      suite(['import', path.join(testdata, 'suite.json')]);
      // The plan groups of "EIGEN", and the article that the C++ tests leave out for their read
      // error (a message box would wait for the user here).
      suite(['import', path.join(testdata, 'planungsgruppen.json')]);
    },
  });
  const { page } = s;
  await s.open();
  const exportDir = path.join(s.home, 'export');
  fs.mkdirSync(exportDir, { recursive: true });
  const F = 'frmQuotaplan';

  await s.step('the settings form takes season, groups, LBV and branches', async () => {
    await openSettings(page, { item: 'Limitplanung (QUOTAPLAN)', form: F });
    await fillControl(page, F, 'edtExportPfad', exportDir);
    // The season dialog fills the season and the four periods.
    await clickControl(page, F, 'btnSaison');
    await control(page, 'frmSaisonWahl', 'lbSaisons').locator('li', { hasText: 'H/W 2025' }).click();
    await clickControl(page, 'frmSaisonWahl', 'btnOk');
    await waitForFormGone(page, 'frmSaisonWahl');
    await waitForValue(page, F, 'edtZRLimitplanungDatumVon', '2024-09-01');
    await waitForValue(page, F, 'edtLiefAnalyseDatumBis', '2025-02-28');
    // Plan groups 1 and 2 from "EIGEN".
    await clickControl(page, F, 'btnWGSuchen');
    const gruppen = control(page, 'frmEigenWGAuswahl', 'clbGruppen');
    for (const item of ['1 - Damen', '2 - Herren']) {
      await gruppen.locator('li', { hasText: item }).locator('input').setChecked(true);
      await gruppen.locator('li', { hasText: item }).locator('input:checked').waitFor();
    }
    await clickControl(page, 'frmEigenWGAuswahl', 'btnOk');
    await waitForFormGone(page, 'frmEigenWGAuswahl');
    const grid = control(page, F, 'vtWG');
    await grid.locator('tr[data-row="2"] td[data-col="1"]', { hasText: 'Herren' }).waitFor();
    // LBV 12,5 for Damen.
    const lbv = grid.locator('tr[data-row="1"] td[data-col="3"]');
    await lbv.click();
    await lbv.evaluate((td) => { td.textContent = '12,5'; });
    await lbv.evaluate((td) => td.blur());
    await grid.locator('tr[data-row="1"] td[data-col="3"]', { hasText: '12,5' }).waitFor();
    // VOL 5 for Herren: the row focused, a click on the column's header starts editing its cell
    // with the text selected, typing replaces it. The name is not typed.
    assert.equal(await grid.locator('tr[data-row="2"] td[data-col="1"]').getAttribute('contenteditable'), null);
    await grid.locator('tr[data-row="2"] td[data-col="0"]').click();
    await grid.locator('tr[data-row="2"].selected').waitFor();
    await grid.locator('th', { hasText: 'VOL in %' }).click();
    await page.waitForFunction(() => {
      const a = document.activeElement;
      return a && a.dataset.col === '4' && a.closest('tr').dataset.row === '2' &&
        String(window.getSelection()) === a.textContent;
    });
    await page.keyboard.type('5');
    await page.keyboard.press('Tab');
    await grid.locator('tr[data-row="2"] td[data-col="4"]', { hasText: '5,0' }).waitFor();
    await s.screenshot('quotaplan-einstellungen');

    await control(page, F, 'pcMain').locator('.tabs button').filter({ hasText: 'Filialen' }).click();
    await setChecked(page, F, 'rbtnSelFilialen');
    const list = control(page, F, 'clbFilialen');
    for (const item of ['1 - Filiale Düsseldorf', '2 - Filiale Köln']) {
      await list.locator('li', { hasText: item }).locator('input').setChecked(true);
      await list.locator('li', { hasText: item }).locator('input:checked').waitFor();
    }
    await clickControl(page, F, 'btnOK');
    await waitForFormGone(page, F);
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'QUOTAPLAN', '']);
    for (const line of ['SAISON=H/W 2025', 'FILIALWAHL=SELFILS', 'FILIALE=1|2',
      'WARENGRUPPEN=1|Damen|0,00|12,5|0,0|0#2|Herren|0,00|0,0|5,0|0', 'EXPORTPFAD=' + exportDir]) {
      assert.match(stored, new RegExp('^' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm'));
    }
  });

  await s.step('the export runs from its button, writes the workbook and offers it', async () => {
    await page.locator('button.generator:visible', { hasText: 'Limitplanung' }).click();
    const result = await readRunResult(page);
    assert.match(result.status, /^fertig/);
    const files = fs.readdirSync(exportDir);
    assert.equal(files.length, 1, files.join(', '));
    assert.match(files[0], /^Quotaplan_HW2025_\d{8}_\d{6}\.xlsx$/);
    const workbook = path.join(exportDir, files[0]);
    assert.ok(result.files.some(([p]) => p === workbook), JSON.stringify(result.files));
    // The result's link downloads exactly the file on disk, under its own name.
    const link = control(page, 'frmErgebnis', 'lnkDatei1');
    assert.equal(await link.textContent(), files[0]);
    const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
    assert.equal(download.suggestedFilename(), files[0]);
    const saved = path.join(s.home, 'heruntergeladen.xlsx');
    await download.saveAs(saved);
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(workbook)), 'downloaded bytes differ');
    await closeRunResult(page);
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
