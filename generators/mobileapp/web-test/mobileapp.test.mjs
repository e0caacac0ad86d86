// The mobile-app export's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. The interval, a branch left out, a client taken out of
// app 2 and the upload's SFTP connection are set in the form; the export runs from its button and
// each app's file must arrive on a real SSH server on loopback with what the form chose.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, fillControl, openRunner, openSettings, requireEnv, runFromButton,
  startPeer, waitForForm, waitForFormGone,
} from '../../../shell/web/testing/helpers.mjs';

test('mobile-app settings from the selection dialog, then a run from its button', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('MOBILEAPP_TESTDATA');
  const sftp = startPeer(requireEnv('SFTP_PEER'));
  t.after(() => sftp.stop());
  const peer = await sftp.info;
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite, home) => {
      suite(['import', path.join(testdata, 'suite.json')]);
      // The lines in dollars become euros here: this run has no rate to miss.
      const euro = path.join(home, 'euro.json');
      const journal = JSON.parse(fs.readFileSync(path.join(testdata, 'suite.json'), 'utf8')).sales_journal;
      fs.writeFileSync(euro, JSON.stringify({
        sales_journal: journal.filter((l) => (l.currency_code || '').trim() === 'USD')
          .map((l) => ({ ...l, currency_code: 'EUR' })),
      }));
      suite(['import', euro]);
      suite(['connection', 'add', 'APPSFTP', '--protocol', 'sftp', '--host', '127.0.0.1',
        '--port', String(peer.port), '--user', peer.user, '--host-key', peer.fingerprint,
        '--secret-env', 'APP_SECRET'], { APP_SECRET: peer.password });
    },
  });
  const { page } = s;
  await s.open();
  const F = 'TORB_Mobile_App_DataGen_frm';

  await s.step('the settings form takes interval, branches, clients and connection', async () => {
    await openSettings(page, { item: '(MOBILEAPP)', form: F });
    // Far enough back for the suite's sales of March 2026.
    await fillControl(page, F, 'edtExportIntervall', '3000');
    const branches = control(page, F, 'lbFilialNegListe');
    await branches.locator('li', { hasText: /^3$/ }).locator('input').setChecked(true);
    await branches.locator('li', { hasText: /^3$/ }).locator('input:checked').waitFor();
    await fillControl(page, F, 'edtPasswort', 'Pa55');

    await clickControl(page, F, 'btnFTP_Aendern');
    await waitForForm(page, 'frmINETVerbindung');
    await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li', { hasText: 'APPSFTP' }).click();
    await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li.selected', { hasText: 'APPSFTP' }).waitFor();
    await clickControl(page, 'frmINETVerbindung', 'btnOk');
    await waitForFormGone(page, 'frmINETVerbindung');
    await page.waitForFunction((f) => document.querySelector(`[data-form="${f}"] [data-name="btnFTP_Aendern"]`).textContent === 'APPSFTP', F);

    await control(page, F, 'pcMain').locator('.tabs button').filter({ hasText: 'Experte' }).click();
    const app2 = control(page, F, 'vtLizenzNr_Mandant').locator('li', { hasText: 'Lizenznummern: 2' });
    const sued = app2.locator('li', { hasText: 'Testschuh Schweiz AG (2-202)' }).locator('input');
    await sued.waitFor();
    assert.ok(await sued.isChecked(), 'every client is in every app at first');
    await sued.setChecked(false);
    await page.waitForFunction((f) => {
      const groups = [...document.querySelectorAll(`[data-form="${f}"] [data-name="vtLizenzNr_Mandant"] li`)]
        .filter((li) => li.querySelector('span').textContent === 'Lizenznummern: 2');
      return groups.length === 1 && [...groups[0].querySelectorAll('li')]
        .some((li) => li.textContent.includes('2-202') && !li.querySelector('input').checked);
    }, F);
    await s.screenshot('mobileapp-einstellungen');
    await clickControl(page, F, 'btnOk');
    await waitForFormGone(page, F);
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'MOBILEAPP', '']);
    for (const line of ['EXPORTINTERVALL=3000', 'EXPORTFILNEG=3', 'PASSWORT=Pa55',
      'LIZNRMAND=1-101#1;2-202#1;1-101#2;1-101#3;2-202#3', 'FTPVERBINDUNG=APPSFTP']) {
      assert.match(stored, new RegExp('^' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$', 'm'));
    }
  });

  await s.step('the export runs from its button and every app gets its file', async () => {
    await runFromButton(s, 'Mobile App');
    assert.match(s.lastResult.status, /^fertig/);
    const files = [1, 2, 3].map((k) => fs.readFileSync(path.join(peer.home, 'APP_' + k, 'IOSDATA.EXP'), 'latin1'));
    for (const f of files) {
      assert.ok(f.startsWith('#IPAS#Pa55'), f.slice(0, 60));
      assert.ok(!f.includes('#IFIL#0003'), 'branch 3 is left out');
      assert.ok(f.includes('#IFIL#0002'), 'every app lists branch 2');
      assert.ok(f.includes('#IUMS#000120260309092300      1550     3\r\n'));
    }
    assert.ok(files[0].includes('#IUMS#000220260309122300     -2000    -1\r\n'));
    assert.ok(!files[1].includes('#IUMS#0002'), 'app 2 has no sales of the Swiss client');
    assert.ok(files[2].includes('#IUMS#000220260310102300       600     2\r\n'));
    assert.ok(fs.existsSync(path.join(peer.home, 'APP_Bilder')));
    const errors = s.suite(['log', 'errors']);
    assert.ok(!errors.includes(peer.password), 'the secret is in no log');
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
