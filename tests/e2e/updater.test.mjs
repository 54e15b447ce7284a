// The self-update of the real application, run from a folder of its own: a correctly signed
// archive is installed, a tampered one and an update without a build key are refused.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { appBinary, makeHome, removeHome, shellInvoke, startApp, stopApp } from './harness.mjs';
import { makeMinisignKey, startUpdateServer } from '../support/update_server.mjs';

function archiveOf(home, files) {
  const src = path.join(home, 'archive-src');
  mkdirSync(src, { recursive: true });
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(src, name), text);
  execFileSync('tar', ['czf', path.join(home, 'update.tar.gz'), '-C', src, ...Object.keys(files)]);
  return readFileSync(path.join(home, 'update.tar.gz'));
}

test('installs a signed update and refuses a tampered one', { timeout: 180000 }, async () => {
  const home = makeHome();
  const appDir = path.join(home, 'app');
  mkdirSync(appDir);
  const binary = path.join(appDir, 'kivoro');
  copyFileSync(appBinary, binary);
  execFileSync('chmod', ['755', binary]);
  const key = makeMinisignKey();
  const good = archiveOf(home, { 'update-marker.txt': 'version 9.0.0' });
  const tampered = Buffer.from(good);
  tampered[tampered.length - 20] ^= 0xff;
  const state = { version: '9.0.0', archive: tampered, signature: key.signFile(good) };
  const server = await startUpdateServer(state);
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: key.setting };
  let app = null;
  try {
    app = await startApp(home, { env, binary });
    const found = await shellInvoke(app.page, 'plugin:updater|check');
    assert.equal(found.ok, true, found.error);
    assert.equal(found.value.version, '9.0.0');

    const refused = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(refused.ok, false);
    assert.match(refused.error, /signature/);
    assert.deepEqual(readdirSync(appDir).sort(), ['kivoro']);

    state.archive = good;
    const installed = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(installed.ok, true, installed.error);
    assert.equal(readFileSync(path.join(appDir, 'update-marker.txt'), 'utf8'), 'version 9.0.0');
    assert.ok(existsSync(binary));
  } finally {
    if (app) await stopApp(app);
    await server.close();
  }

  // A build without a key installs nothing.
  const server2 = await startUpdateServer({ version: '9.0.1', archive: good, signature: key.signFile(good) });
  app = null;
  try {
    app = await startApp(home, { env: { KIVORO_UPDATER_ENDPOINT: `${server2.url}/latest.json`, KIVORO_UPDATER_PUBKEY: '' }, binary });
    const found = await shellInvoke(app.page, 'plugin:updater|check');
    assert.equal(found.ok, true, found.error);
    const refused = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(refused.ok, false);
    assert.match(refused.error, /no update public key/);
    assert.equal(readFileSync(path.join(appDir, 'update-marker.txt'), 'utf8'), 'version 9.0.0');
  } finally {
    if (app) await stopApp(app);
    await server2.close();
    removeHome(home);
  }
});
