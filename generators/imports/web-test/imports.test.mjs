// The picture and parcel-number imports as a user meets them: the shipped datenexport started as
// importer on the demo suite, driven through Debian's Chromium. Each settings form is opened from
// the selection dialog, changed and confirmed; then each import runs from its button.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, closeRunResult, control, fillControl, openRunner, openSettings, readControl,
  readRunResult, requireEnv, setChecked, waitForForm, waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

// The importer's button bar (the exporter's is btnsMenuExp).
const bar = (page) => control(page, 'frmMain', 'btnsMenuImp');

async function openSelection(page) {
  await bar(page).locator('button[data-entry="btnVODOveConf"]').click();
  await waitForForm(page, 'frmEinstEingabe');
}

async function runFromButton(s, caption) {
  await bar(s.page).locator('button.generator', { hasText: caption }).click();
  s.lastResult = await readRunResult(s.page);
  await closeRunResult(s.page);
}

test('picture and parcel-number import settings, then runs from their buttons', { timeout: 300000 }, async (t) => {
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    args: ['-IMPORT'],
    prepare: (suite, home) => {
      suite(['demo', '--scale', '20', '--today', '2025-06-01']);
      const paket = path.join(home, 'paket');
      fs.mkdirSync(paket);
      fs.writeFileSync(path.join(paket, 'PAKET_S_DHL.txt'), '003400001\n003400002\n');
    },
  });
  const { page } = s;
  await s.open();
  const bilder = path.join(s.home, 'pictures', 'demo', 'bildimport', 'Merkmal');
  const paket = path.join(s.home, 'paket');

  await s.step('the picture import settings: source, matching by a free attribute, the attribute to set', async () => {
    await openSelection(page);
    await openSettings(page, { item: 'Bildimport (BILDIMPORT)', form: 'frmBildImport' });
    await setChecked(page, 'frmBildImport', 'rbtImportFromDisk');
    await fillControl(page, 'frmBildImport', 'edtImportBildervz', bilder);
    assert.equal(await control(page, 'frmBildImport', 'chbDuplikatsPruefung').getAttribute('title'),
      'Zur Vermeidung von Duplikaten werden neu eingefügte\r\nBilder mit bereits für diesen Artikel vorhandenen\r\n' +
      'Bildern verglichen und bei Gleichheit die alten gelöscht.\r\nDas ist sehr rechenintensiv, daher kann man den Vergleich\r\nausschalten.');
    await control(page, 'frmBildImport', 'pcMain').locator('.tabs button', { hasText: 'Einstellungen' }).click();
    const zuordnung = control(page, 'frmBildImport', 'cmbArtMerkmal');
    await zuordnung.waitFor();
    await zuordnung.selectOption({ label: 'Farbcode des Herstellers' });
    await waitForValue(page, 'frmBildImport', 'cmbArtMerkmal', 'Farbcode des Herstellers');
    const merkmal = control(page, 'frmBildImport', 'cmbMerkmalAenderung');
    await merkmal.selectOption({ label: 'Priorität' });
    await waitForValue(page, 'frmBildImport', 'alblMerkmalsTyp', '(eine Zahl)');
    await fillControl(page, 'frmBildImport', 'edtZahl', '7');
    await merkmal.selectOption({ label: 'Saison' });
    await waitForValue(page, 'frmBildImport', 'alblMerkmalsTyp', '(Vorrat)');
    await control(page, 'frmBildImport', 'cmbWert').selectOption({ label: 'Herbst/Winter' });
    await waitForValue(page, 'frmBildImport', 'cmbWert', 'Herbst/Winter');
    await s.screenshot('bildimport-einstellungen');
    await clickControl(page, 'frmBildImport', 'btnOk');
    await waitForFormGone(page, 'frmBildImport');
    const stored = s.suite(['config', 'show', 'BILDIMPORT', '']);
    for (const line of ['BILDERLOKAL=J', 'LOKVERZEICHNIS=' + bilder, 'ARTMERKMAL=T_Y_P_T_Y_P15;Farbcode des Herstellers;FARBCODE;4',
      'ARTMERKMALANP=SAISON;4;Saison;HW']) {
      assert.ok(stored.split('\n').includes(line), line + ' in\n' + stored);
    }
  });

  await s.step('the parcel-number import settings', async () => {
    await openSettings(page, { item: 'Paketnummernimport (PAKETNRIMPORT)', form: 'frmPaketnummernImport' });
    await setChecked(page, 'frmPaketnummernImport', 'rbtImportFromDisk');
    await fillControl(page, 'frmPaketnummernImport', 'edtDirectory', paket);
    await setChecked(page, 'frmPaketnummernImport', 'rbtREDirer');
    assert.equal(await readControl(page, 'frmPaketnummernImport', 'rbtREDirer'), true);
    await s.screenshot('paketnummernimport-einstellungen');
    await clickControl(page, 'frmPaketnummernImport', 'btnOk');
    await waitForFormGone(page, 'frmPaketnummernImport');
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'PAKETNRIMPORT', '']);
    for (const line of ['PANULOKAL=J', 'LOKVERZEICHNIS=' + paket, 'IMPORTART=N']) {
      assert.ok(stored.split('\n').includes(line), line + ' in\n' + stored);
    }
  });

  await s.step('both imports are offered in the importer and run from their buttons', async () => {
    const buttons = await bar(page).locator('button.generator').allTextContents();
    assert.ok(buttons.includes('Bildimport') && buttons.includes('Paketnummernimport'), buttons.join(', '));
    await runFromButton(s, 'Bildimport');
    assert.match(s.lastResult.status, /^fertig/);
    await runFromButton(s, 'Paketnummernimport');
    assert.match(s.lastResult.status, /^fertig/);
    assert.deepEqual(fs.readdirSync(path.join(paket, 'PANUDONE')), ['PAKET_S_DHL.ERL']);
    assert.ok(!fs.existsSync(path.join(paket, 'PAKET_S_DHL.txt')));
  });
});
