// The web-shop export's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. Every page is visited, kind, scope, groups, stores,
// percentage and an FTP connection are set, a missing FTP file name is refused, the settings are
// stored; then the directory medium is chosen and the export runs from its button, and a
// configuration failing a check shows its message box before the run goes on without the feature.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, closeRunResult, control, fillControl, form, openRunner, openSelection, openSettings,
  readControl, readRunResult, requireEnv, runFromButton, setChecked, waitForEnabled, waitForForm,
  waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

const F = 'frmWebShop';
const PAGES = ['Selektion', 'Optionen', 'Parameter', 'Ausgabe', 'Filialen', 'Preise',
  'Experteneinstellungen', 'Beleginformationen', 'Barcodes', 'Kundendaten'];

const page_ = (page, caption) => control(page, F, 'pcSeiten').locator('.tabs button', { hasText: caption }).first();

async function showPage(page, caption) {
  await page_(page, caption).click();
  await control(page, F, 'pcSeiten').locator('.tabs button.active', { hasText: caption }).first().waitFor();
}

test('web-shop settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('WEBSHOP_TESTDATA');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => {
      suite(['import', path.join(testdata, 'suite.json')]);
      // The web-shop export's connection and a terminal one it must not offer; no secret is
      // shown anywhere, the form only names connections.
      suite(['connection', 'add', 'SHOPFTP', '--program-key', 'WEBSHPEX', '--host', '127.0.0.1',
        '--user', 'shop', '--secret-env', 'SHOP_SECRET'], { SHOP_SECRET: 'geheim-shop' });
      suite(['connection', 'add', 'MDEFTP', '--program-key', 'VODOVE', '--host', '127.0.0.1',
        '--user', 'mde', '--secret-env', 'MDE_SECRET'], { MDE_SECRET: 'geheim-mde' });
    },
  });
  const { page } = s;
  await s.open();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-webshop-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));

  await s.step('the settings are set on the pages and stored', async () => {
    await openSettings(page, { item: '(WEBSHOP)', form: F });
    for (const caption of PAGES) {
      await showPage(page, caption);
      await s.screenshot('webshop-' + caption.toLowerCase());
    }

    await showPage(page, 'Selektion');
    await control(page, F, 'rgrpArtExport').locator('label', { hasText: 'Differenzexport' }).locator('input').check();
    await control(page, F, 'cmbExportumfang').locator('select').selectOption({ label: 'Ausgewählte Artikelgruppen' });
    await clickControl(page, F, 'btnGruppen');
    await waitForForm(page, 'frmArtikelgruppenWahl');
    for (const group of ['G1', 'G2']) {
      const item = control(page, 'frmArtikelgruppenWahl', 'clbGruppen').locator('li', { hasText: group });
      await item.locator('input').setChecked(true);
      await item.locator('input:checked').waitFor();
    }
    await clickControl(page, 'frmArtikelgruppenWahl', 'btnOk');
    await waitForFormGone(page, 'frmArtikelgruppenWahl');
    await waitForValue(page, F, 'dspGruppen', '2selektiert');

    // The percentage is capped when the field is left, not while typing.
    await fillControl(page, F, 'edtProzBestandExport', '150');
    await control(page, F, 'edtProzBestandExport').locator('input').press('Tab');
    await waitForValue(page, F, 'edtProzBestandExport', '100');

    // Stock from two stores.
    await setChecked(page, F, 'cbExportBestand');
    await showPage(page, 'Filialen');
    const stores = control(page, F, 'FilSelectFrame4Bestand').locator('li');
    await waitForEnabled(page, F, 'FilSelectFrame4Bestand');
    for (let i = 0; i < 2; i++) {
      await stores.nth(i).locator('input').setChecked(true);
      await stores.nth(i).locator('input:checked').waitFor();
    }

    // The FTP medium with a connection of the web-shop export.
    await showPage(page, 'Ausgabe');
    await setChecked(page, F, 'rbExportToFTP');
    await waitForEnabled(page, F, 'edtExportFilename', false);
    await waitForEnabled(page, F, 'btnPicDirectory', false);
    await clickControl(page, F, 'btnFTPFileExport');
    await waitForForm(page, 'frmINETVerbindung');
    const list = control(page, 'frmINETVerbindung', 'lbVerbindungen');
    assert.deepEqual(await list.locator('li').allTextContents(), ['SHOPFTP']);
    await list.locator('li', { hasText: 'SHOPFTP' }).click();
    await list.locator('li.selected', { hasText: 'SHOPFTP' }).waitFor();
    await clickControl(page, 'frmINETVerbindung', 'btnOk');
    await waitForFormGone(page, 'frmINETVerbindung');
    await waitForValue(page, F, 'btnFTPFileExport', 'SHOPFTP');
    assert.ok(!(await page.content()).includes('geheim-shop'), 'the secret is never drawn');

    // Without an FTP file name the form says so and stays open.
    await fillControl(page, F, 'edtFTPExportFileName', '');
    await clickControl(page, F, 'btnOk');
    await waitForForm(page, 'frmMessage');
    assert.match(await form(page, 'frmMessage').textContent(), /Es ist kein Dateiname für die Übertragung angegeben\./);
    await s.screenshot('webshop-meldung');
    await clickControl(page, 'frmMessage', 'btnOk');
    await waitForFormGone(page, 'frmMessage');
    await waitForForm(page, F);

    await fillControl(page, F, 'edtFTPExportFileName', 'artikel.xml');
    await showPage(page, 'Experteneinstellungen');
    await setChecked(page, F, 'chbDifferenzenbuchungen', false);
    await clickControl(page, F, 'btnOk');
    await waitForFormGone(page, F);
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');

    const stored = s.suite(['config', 'show', 'WEBSHOP', '']);
    for (const line of ['EXPORTART=D', 'EXPORTUMFANG=G', 'AGRGRP0=G1', 'AGRGRP1=G2',
      'PROZBESTANDEXPORT=100', 'DIFEXPBUCHUN=J', 'EXPMEDIUM=FTP', 'FTPFILECNCT=SHOPFTP',
      'FTPFILENAME=artikel.xml', 'BESTFILS\\d=1', 'BESTFILS\\d=2']) {
      assert.match(stored, new RegExp('^' + line + '$', 'm'), line);
    }
  });

  await s.step('the directory medium, then the export runs from its button', async () => {
    await openSettings(page, { item: '(WEBSHOP)', form: F, check: false });
    await showPage(page, 'Ausgabe');
    await setChecked(page, F, 'rbExportToDisk');
    await waitForEnabled(page, F, 'edtExportFilename');
    await fillControl(page, F, 'edtExportFilename', path.join(folder, 'webexport.xml'));
    await clickControl(page, F, 'btnOk');
    await waitForFormGone(page, F);
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');

    await runFromButton(s, 'Onlineshop-Export');
    assert.match(s.lastResult.status, /^fertig/, JSON.stringify(s.lastResult));
    const written = fs.readFileSync(path.join(folder, 'webexport.xml'), 'utf8');
    assert.match(written, /<item[ >]/);
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});

// A check that fails when the run starts (a picture folder that cannot be made, since a file of
// that name is in the way) shows its text in a message box; once it is clicked away the run goes
// on with that feature off: the document is written, without pictures.
test('a failed check shows its message box, then the run goes on without the feature', { timeout: 300000 }, async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vela-webshop-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const target = path.join(folder, 'webexport.xml');
  fs.writeFileSync(path.join(folder, 'kein-ordner'), 'x');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => {
      suite(['import', path.join(requireEnv('WEBSHOP_TESTDATA'), 'suite.json')]);
      suite(['config', 'set', 'WEBSHOP', '', 'EXPORTUMFANG=A', 'EXPORTART=V', 'EXPORTPICS=J',
        'EXPPICDIR=' + path.join(folder, 'kein-ordner', 'bilder'), 'EXPFILENAME=' + target,
        'CODIERUNG=UTF-8']);
    },
  });
  const { page } = s;
  await s.open();
  // The export's button in the main window.
  await openSelection(page);
  await control(page, 'frmEinstEingabe', 'sclbVODOves').locator('li', { hasText: '(WEBSHOP)' }).locator('input').setChecked(true);
  await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
  await waitForFormGone(page, 'frmEinstEingabe');

  await page.locator('button.generator:visible', { hasText: 'Onlineshop-Export' }).click();
  await waitForForm(page, 'frmMessage');
  assert.equal(await readControl(page, 'frmMessage', 'lblText'), 'Es ist kein Verzeichnis angegeben!');
  await s.screenshot('webshop-pruefung');
  await clickControl(page, 'frmMessage', 'btnOk');
  await waitForFormGone(page, 'frmMessage');
  await readRunResult(page);
  await closeRunResult(page);
  const written = fs.readFileSync(target, 'utf8');
  assert.match(written, /<item[ >]/);
  assert.doesNotMatch(written, /<pictures/);
});
