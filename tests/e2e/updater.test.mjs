// The self-update of the real application, run from a folder of its own: a correctly signed
// archive is installed; a tampered one, an older release offered as a newer one and an update
// without a build key are refused. The update steps leave the window's thread free, and quitting
// during a download ends the process.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeHome, onboard, openSettings, removeHome, shellInvoke, sleep, startApp, stopApp, waitFor } from './harness.mjs';
import { makeMinisignKey, startUpdateServer } from '../support/update_server.mjs';
import { bound } from './bounds.mjs';
import { layRelease, releaseArchive, RELEASE_ENTRY, RELEASE_LIST } from './release_folder.mjs';

// The application in a release folder of its own, so that nothing an update writes lands in
// the build.
function appCopy(home) {
  const appDir = layRelease(path.join(home, 'app'));
  return { appDir, binary: path.join(appDir, 'kivoro') };
}
const RELEASE = [RELEASE_ENTRY, 'kivoro', RELEASE_LIST];

test('installs a signed update and refuses a tampered one', { timeout: bound(180000) }, async () => {
  const home = makeHome();
  const { appDir, binary } = appCopy(home);
  const key = makeMinisignKey();
  const good = releaseArchive(home, { 'update-marker.txt': 'version 9.0.0' });
  const tampered = Buffer.from(good);
  tampered[tampered.length - 20] ^= 0xff;
  const state = { version: '9.0.0', archive: tampered, signature: key.signFile(good, '9.0.0') };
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
    assert.deepEqual(readdirSync(appDir).sort(), RELEASE);

    // An older release's archive, validly signed for its own name, offered as 9.9.9.
    Object.assign(state, { version: '9.9.9', archive: good, signature: key.signFile(good, '0.1.5') });
    const offered = await shellInvoke(app.page, 'plugin:updater|check');
    assert.equal(offered.value?.version, '9.9.9', offered.error);
    const older = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(older.ok, false);
    assert.match(older.error, /version 0\.1\.5, but the feed offers 9\.9\.9/);
    assert.deepEqual(readdirSync(appDir).sort(), RELEASE);

    Object.assign(state, { version: '9.0.0', signature: key.signFile(good, '9.0.0') });
    assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, '9.0.0');
    const installed = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(installed.ok, true, installed.error);
    assert.equal(readFileSync(path.join(appDir, 'update-marker.txt'), 'utf8'), 'version 9.0.0');
    assert.ok(existsSync(binary));
  } finally {
    if (app) await stopApp(app);
    await server.close();
  }

  // A build without a key does not even ask the feed, and installs nothing.
  const server2 = await startUpdateServer({ version: '9.0.1', archive: good, signature: key.signFile(good, '9.0.1') });
  app = null;
  try {
    app = await startApp(home, { env: { KIVORO_UPDATER_ENDPOINT: `${server2.url}/latest.json`, KIVORO_UPDATER_PUBKEY: '' }, binary });
    const found = await shellInvoke(app.page, 'plugin:updater|check');
    assert.equal(found.ok, false);
    assert.match(found.error, /no update public key/);
    const refused = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(refused.ok, false);
    assert.deepEqual(server2.requests, []);
    assert.equal(readFileSync(path.join(appDir, 'update-marker.txt'), 'utf8'), 'version 9.0.0');
  } finally {
    if (app) await stopApp(app);
    await server2.close();
    removeHome(home);
  }
});

// The page's own check at start, with onboarding done: never without a key, at once with one.
test('a build without an update key makes no update request at start', { timeout: bound(180000) }, async () => {
  const home = makeHome();
  const key = makeMinisignKey();
  const state = { version: '9.0.0', archive: Buffer.from('unused'), signature: '' };
  const server = await startUpdateServer(state);
  const feed = `${server.url}/latest.json`;
  const started = async (pubkey) => {
    const app = await startApp(home, { env: { KIVORO_UPDATER_ENDPOINT: feed, KIVORO_UPDATER_PUBKEY: pubkey } });
    await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
    return app;
  };
  let app = null;
  try {
    app = await startApp(home, { env: { KIVORO_UPDATER_ENDPOINT: feed, KIVORO_UPDATER_PUBKEY: '' } });
    await onboard(app.page, { reload: false });
    const version = await shellInvoke(app.page, 'plugin:app|version');
    assert.ok(version.ok, version.error);
    await stopApp(app);

    app = await started('');
    assert.equal(await app.page.evaluate(() => window.__KIVORO_SHELL__.updatesAvailable), false);
    // The settings screen says so, and its button stays off.
    await openSettings(app.page);
    const line = await app.page.waitForSelector('[data-testid="kivoro-settings-updates-off"]');
    // In the person's words: the build setting's name is the README's.
    assert.equal(await line.evaluate((el) => el.textContent), 'Updates are not available in this build: it was made without the key that checks new versions.');
    assert.equal(await app.page.$eval('[data-testid="kivoro-settings-check-update"]', (el) => el.disabled), true);
    await sleep(3000);
    assert.deepEqual(server.requests, []);
    await stopApp(app);

    // The same start with a key asks the feed (which offers nothing newer).
    state.version = version.value;
    app = await started(key.setting);
    assert.equal(await app.page.evaluate(() => window.__KIVORO_SHELL__.updatesAvailable), true);
    await waitFor('the check at start', () => server.requests.some((r) => r.startsWith('/latest.json')), 20000, 200);
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});


test('a check that hangs holds up no other call', { timeout: bound(120000) }, async () => {
  const home = makeHome();
  const key = makeMinisignKey();
  const server = await startUpdateServer({ version: '9.0.0', archive: Buffer.from('unused'), signature: '', feedHangs: true });
  let app = null;
  try {
    app = await startApp(home, { env: { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: key.setting } });
    let checkEnded = false;
    const checking = shellInvoke(app.page, 'plugin:updater|check').finally(() => { checkEnded = true; });
    checking.catch(() => {});
    await waitFor('the check to reach the feed', () => server.requests.some((r) => r.startsWith('/latest.json')));

    const [snapshot, version, again] = await Promise.all([
      shellInvoke(app.page, 'bootstrap_bexo'),
      shellInvoke(app.page, 'plugin:app|version'),
      shellInvoke(app.page, 'plugin:updater|check'),
    ]);
    assert.equal(checkEnded, false, 'the check answered first');
    assert.ok(snapshot.ok, snapshot.error);
    assert.ok(version.ok, version.error);
    assert.equal(again.ok, false);
    assert.match(again.error, /an update is already running/);
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});

test('quitting during a download ends the process, and the next start runs', { timeout: bound(180000) }, async () => {
  const home = makeHome();
  const { appDir, binary } = appCopy(home);
  const key = makeMinisignKey();
  const good = releaseArchive(home, { 'update-marker.txt': 'version 9.0.0' });
  const server = await startUpdateServer({ version: '9.0.0', archive: good, signature: key.signFile(good, '9.0.0'), trickle: true });
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: key.setting };
  let app = null;
  try {
    app = await startApp(home, { env, binary });
    assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, '9.0.0');
    shellInvoke(app.page, 'plugin:updater|download_and_install').catch(() => {});
    await waitFor('the download to run', () => server.sentBytes() > 0);

    // The app's own quit, as the page asks for it.
    shellInvoke(app.page, 'plugin:process|exit').catch(() => {});
    const quit = app;
    await waitFor('the process to end', () => quit.child.exitCode !== null || quit.child.signalCode !== null, 2000, 50);
    assert.equal(quit.child.exitCode, 0);
    try {
      quit.browser.disconnect();
    } catch {}
    app = null;
    assert.deepEqual(readdirSync(appDir).sort(), RELEASE, 'nothing staged is left');
    assert.deepEqual(readdirSync(home).filter((n) => n.includes('kivoro-update')), [], 'nothing staged beside it');

    app = await startApp(home, { env, binary });
    await app.page.waitForSelector('[data-testid="kivoro-onboarding"]', { timeout: bound(20000) });
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});
