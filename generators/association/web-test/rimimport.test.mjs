// The association import's settings form as a user meets it: the shipped datenexport as importer
// on a small suite, driven through Debian's Chromium. The settings are opened from the selection
// dialog, the folder is chosen, the kind and main group set and saved; the import then runs from
// its button and books the stored answer's categories.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, openRunner, openSettings, readControl, requireEnv,
  runFromButton, setChecked, waitForForm, waitForFormGone, waitForValue,
} from '../../../shell/web/testing/helpers.mjs';

// One category row of a stored answer.
const row = (level, id, parent, name) => `<GetCategoriesList><level>${level}</level><catID>${id}</catID>` +
  `<catParentID>${parent < 0 ? '' : parent}</catParentID><catNameDE>${name}</catNameDE>` +
  '<catPublic>true</catPublic></GetCategoriesList>';

const answer = (rows) => '<?xml version="1.0" encoding="utf-8"?>\n<Envelope><Body><GetCategoriesResponse>' +
  '<GetCategoriesResult><diffgram><DocumentElement>' + rows +
  '</DocumentElement></diffgram></GetCategoriesResult></GetCategoriesResponse></Body></Envelope>';

test('RIM import settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  let rim = '';
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    args: ['-IMPORT'],
    prepare: (suite, home) => {
      const data = path.join(home, 'rim-suite.json');
      fs.writeFileSync(data, JSON.stringify({
        main_groups: [{ key: '1', name: 'Schuhe' }, { key: '2', name: 'Textil' }],
        code_lists: [{ list: 'rim_association', code: 4711, name: 'ANWRSchuh' }],
      }));
      suite(['import', data]);
      rim = path.join(home, 'RIM');
      fs.mkdirSync(rim);
      fs.writeFileSync(path.join(rim, 'Kategorien_ANWRSchuh.rim'),
        answer(row(1, 10, -1, 'Damen') + row(2, 11, 10, 'Pumps') + row(3, 12, 11, 'Klassisch')));
    },
  });
  const { page } = s;
  await s.open();

  await s.step('the settings form opens from the selection dialog and keeps the changes', async () => {
    await openSettings(page, { item: 'RIMIMPORT', form: 'frmRIMImport' });
    // A new configuration downloads; the user switches to the local folder.
    assert.equal(await readControl(page, 'frmRIMImport', 'rbtImportFromFTP'), true);
    await setChecked(page, 'frmRIMImport', 'rbtImportFromDisk');
    await waitForValue(page, 'frmRIMImport', 'rbtImportFromFTP', false);
    await clickControl(page, 'frmRIMImport', 'spbDirectory');
    await waitForForm(page, 'frmVerzeichnis');
    await fillControl(page, 'frmVerzeichnis', 'edtPfad', rim);
    await clickControl(page, 'frmVerzeichnis', 'btnOk');
    await waitForFormGone(page, 'frmVerzeichnis');
    await control(page, 'frmRIMImport', 'lblFolder').filter({ hasText: rim }).waitFor();
    await control(page, 'frmRIMImport', 'rgrpHauptgruppe').locator('label', { hasText: 'Textil' })
      .locator('input').check();
    await control(page, 'frmRIMImport', 'rgrpArtImport').locator('label', { hasText: 'Kategorien' })
      .locator('input').check();
    await s.screenshot('rimimport-einstellungen');
    await clickControl(page, 'frmRIMImport', 'btnOK');
    await waitForFormGone(page, 'frmRIMImport');
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'RIMIMPORT', '']);
    for (const line of ['LOKVERZEICHNIS=' + rim, 'RIMDATENLOKAL=J', 'IMPORTART=K', 'VERBAND=ANWRSchuh', 'HAUPTGRUPPE=2']) {
      assert.ok(stored.split('\n').includes(line), line + '\n' + stored);
    }
  });

  await s.step('the import runs from its button, books the tree and marks the file done', async () => {
    await runFromButton(s, 'RIM');
    assert.match(s.lastResult.status, /^fertig/);
    assert.deepEqual(fs.readdirSync(rim), ['Kategorien_ANWRSchuh.ERL']);
    const groups = execFileSync('/usr/bin/sqlite3', [path.join(s.home, 'suite.db'),
      "SELECT number || '=' || text || '|' || main_group FROM goods_groups WHERE system_key = 'RIMKAT' ORDER BY number"],
    { encoding: 'utf8' });
    assert.deepEqual(groups.trim().split('\n'), ['01=Damen|2', '0101=Pumps|2', '010101=Klassisch|2']);
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
