// The Daude export's settings form as a user meets it: the shipped datenexport on a small suite,
// driven through Debian's Chromium. The settings are opened from the selection dialog, changed,
// confirmed, and the export is run from its button; its files must equal the expected ones.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, openRunner, openSettings, requireEnv, runFromButton,
  setChecked, waitForEnabled, waitForFormGone,
} from '../../../shell/web/testing/helpers.mjs';

const FILES = ['filstamm.mde', 'mabstamm.mde', 'artstamm.mde', 'eanstamm.mde', 'qazstamm.mde', 'wgrstamm.mde'];

test('Daude settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('DAUDE_TESTDATA');
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite, home) => {
      suite(['import', path.join(testdata, 'suite.json')]);
      // The goods groups of the articles, so that the form can tell entries that begin none.
      const data = JSON.parse(fs.readFileSync(path.join(testdata, 'suite.json'), 'utf8'));
      const numbers = [...new Set(data.articles.map((a) => a.goods_group_no))];
      const groups = path.join(home, 'warengruppen.json');
      fs.writeFileSync(groups, JSON.stringify({
        goods_groups: numbers.map((number) => ({ system_key: 'EIGEN', number, text: 'Gruppe ' + number })),
      }));
      suite(['import', groups]);
    },
  });
  const { page } = s;
  await s.open();

  await s.step('the settings form opens from the selection dialog and keeps the changes', async () => {
    await openSettings(page, { item: 'MDE Daude (MDEDAUDE)', form: 'frmDaudeMDE' });
    const merkmalNr = control(page, 'frmDaudeMDE', 'cmbMerkmalNr');
    assert.ok(await merkmalNr.isDisabled(), 'the feature number waits for the feature choice');
    await setChecked(page, 'frmDaudeMDE', 'rbMerkmal');
    await waitForEnabled(page, 'frmDaudeMDE', 'cmbMerkmalNr');
    await merkmalNr.selectOption({ label: '2' });

    await control(page, 'frmDaudeMDE', 'pcOptions').locator('.tabs button', { hasText: 'Selektion' }).click();
    await control(page, 'frmDaudeMDE', 'edtWGN').waitFor();
    await fillControl(page, 'frmDaudeMDE', 'edtWGN', '12');
    await clickControl(page, 'frmDaudeMDE', 'btnPlus');
    await control(page, 'frmDaudeMDE', 'lbWGN').locator('li', { hasText: '12' }).waitFor();
    assert.equal(await control(page, 'frmDaudeMDE', 'edtWGN').inputValue(), '');

    // An entry that begins no goods group of the suite gets a hint beside the list, and stays.
    const hint = control(page, 'frmDaudeMDE', 'lblWGNHinweis');
    assert.equal(await hint.count(), 0, 'no hint while every entry begins a goods group');
    await fillControl(page, 'frmDaudeMDE', 'edtWGN', 'abc');
    await clickControl(page, 'frmDaudeMDE', 'btnPlus');
    await hint.waitFor();
    assert.equal(await hint.textContent(),
      'Mit diesem Eintrag beginnt keine Warengruppe der Suite: „abc“. Sie bleiben in der Liste.');
    await control(page, 'frmDaudeMDE', 'lbWGN').locator('li', { hasText: 'abc' }).waitFor();
    const list = await control(page, 'frmDaudeMDE', 'lbWGN').boundingBox();
    const beside = await hint.boundingBox();
    assert.ok(beside.x >= list.x + list.width - 1 && beside.y < list.y + list.height, 'the hint sits beside the list');
    assert.equal(await control(page, 'frmDaudeMDE', 'btnWGNSuche').textContent(), 'Suchen');
    await s.screenshot('daude-warengruppen-hinweis');
    await fillControl(page, 'frmDaudeMDE', 'edtWGN', 'abc');
    await clickControl(page, 'frmDaudeMDE', 'btnMinus');
    await hint.waitFor({ state: 'detached' });

    await control(page, 'frmDaudeMDE', 'pcOptions').locator('.tabs button', { hasText: 'Speicher' }).click();
    await setChecked(page, 'frmDaudeMDE', 'cbEANExport');
    await control(page, 'frmDaudeMDE', 'lbMem').locator('li', { hasText: '128,0 MB' }).click();
    await control(page, 'frmDaudeMDE', 'lbMem').locator('li.selected', { hasText: '128,0 MB' }).waitFor();
    await s.screenshot('daude-einstellungen');
    await clickControl(page, 'frmDaudeMDE', 'btnOk');
    await waitForFormGone(page, 'frmDaudeMDE');

    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'MDEDAUDE', '']);
    for (const line of ['LIEFART=0', 'MERKMAL=1', 'MERKMALNR=2', 'EANEXPORT=1', 'MDEMEM=128,0 MB', 'WGN0=12']) {
      assert.match(stored, new RegExp('^' + line + '$', 'm'));
    }
  });

  await s.step('the export runs from its button and writes the expected files', async () => {
    await runFromButton(s, 'MDE Daude');
    const data = path.join(s.home, 'MDEData');
    const expected = path.join(testdata, 'merkmal-wgn');
    // The result names every file written, with its full path and size.
    assert.match(s.lastResult.status, /^fertig/);
    const written = FILES.filter((name) => fs.existsSync(path.join(expected, name)));
    assert.deepEqual(s.lastResult.files.map(([p]) => p).sort(), written.map((name) => path.join(data, name)).sort());
    for (const [p, size] of s.lastResult.files) {
      assert.equal(size, fs.statSync(p).size.toLocaleString('de-DE') + ' Bytes', p);
    }
    for (const name of FILES) {
      const want = path.join(expected, name);
      assert.equal(fs.existsSync(path.join(data, name)), fs.existsSync(want), name);
      if (fs.existsSync(want)) assert.ok(fs.readFileSync(path.join(data, name)).equals(fs.readFileSync(want)), name);
    }
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
