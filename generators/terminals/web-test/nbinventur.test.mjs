// The notebook stocktaking's settings form as a user meets it: the shipped datenexport on a small
// suite, driven through Debian's Chromium. The delivery is set to an SFTP connection of the suite
// in the form (through the connection chooser), the export is run from its button, and the zip
// must arrive on a real SSH server on loopback.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickControl, control, openRunner, openSettings, requireEnv, runFromButton, setChecked,
  startPeer, waitForEnabled, waitForFormGone, waitForForm,
} from '../../../shell/web/testing/helpers.mjs';

test('notebook stocktaking delivered to an SFTP connection chosen in the form', { timeout: 300000 }, async (t) => {
  const testdata = requireEnv('MOTO_TESTDATA');
  const sftp = startPeer(requireEnv('SFTP_PEER'));
  t.after(() => sftp.stop());
  const peer = await sftp.info;
  const s = await openRunner(t, {
    binary: requireEnv('DATENEXPORT'),
    prepare: (suite) => {
      suite(['import', path.join(testdata, 'suite.json')]);
      suite(['connection', 'add', 'NBSFTP', '--protocol', 'sftp', '--host', '127.0.0.1',
        '--port', String(peer.port), '--user', peer.user, '--host-key', peer.fingerprint,
        '--secret-env', 'NB_SECRET'], { NB_SECRET: peer.password });
    },
  });
  const { page } = s;
  await s.open();

  await s.step('the delivery is set to the SFTP connection in the settings form', async () => {
    const f = await openSettings(page, { item: '(NBINVAUF)', form: 'frmMotoMDE' });
    assert.match(await f.textContent(), /Einstellungen Export für Notebook Inventuraufnahme/);
    await setChecked(page, 'frmMotoMDE', 'rbFTPUpload');
    await waitForEnabled(page, 'frmMotoMDE', 'btnFTPVerbindung');
    await clickControl(page, 'frmMotoMDE', 'btnFTPVerbindung');
    await waitForForm(page, 'frmINETVerbindung');
    await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li', { hasText: 'NBSFTP' }).click();
    await control(page, 'frmINETVerbindung', 'lbVerbindungen').locator('li.selected', { hasText: 'NBSFTP' }).waitFor();
    await clickControl(page, 'frmINETVerbindung', 'btnOk');
    await waitForFormGone(page, 'frmINETVerbindung');
    await page.waitForFunction(() => document.querySelector('[data-form="frmMotoMDE"] [data-name="btnFTPVerbindung"]').textContent === 'NBSFTP');
    const secure = control(page, 'frmMotoMDE', 'cbFTPSecureUpload').locator('input');
    assert.ok(await secure.isChecked(), 'secure upload is preset');
    assert.ok(!(await page.content()).includes(peer.password), 'the secret is never drawn');
    await s.screenshot('nbinventur-einstellungen');
    await clickControl(page, 'frmMotoMDE', 'btnOk');
    await waitForFormGone(page, 'frmMotoMDE');
    await clickControl(page, 'frmEinstEingabe', 'sbtnOk');
    await waitForFormGone(page, 'frmEinstEingabe');
    const stored = s.suite(['config', 'show', 'NBINVAUF', '']);
    for (const line of ['FTPUPLOAD=1', 'FTPVERBINDUNG=NBSFTP', 'FTPSECUREUPLOAD=1', 'EXPORTVERZEICHNIS=']) {
      assert.match(stored, new RegExp('^' + line + '$', 'm'));
    }
  });

  await s.step('the export runs from its button and the zip arrives on the SFTP server', async () => {
    await runFromButton(s, 'Notebook-Inventuraufnahme');
    const arrived = path.join(peer.home, 'nbinvsta.zip');
    assert.ok(fs.existsSync(arrived), 'nbinvsta.zip on the server: ' + fs.readdirSync(peer.home).join(', '));
    const zip = fs.readFileSync(arrived);
    assert.equal(zip.subarray(0, 4).toString('latin1'), 'PK\x03\x04');
    assert.ok(zip.includes(Buffer.from('nbinvsta.inv')), 'the archive holds nbinvsta.inv');
    assert.deepEqual(fs.readdirSync(path.join(s.home, 'MDEData')), [], 'the local files are gone');
    const errors = s.suite(['log', 'errors']);
    assert.ok(!errors.includes(peer.password), 'the secret is in no log');
  });

  await s.step('ESC ends the program', async () => {
    await page.keyboard.press('Escape');
    const end = await s.runner.exited;
    assert.equal(end.code, 0, s.runner.output());
  });
});
