// Kivoro as a person installs it: the Debian package (its files pass the desktop, AppStream and
// Debian checks, and the app it installs starts and knows it came from the package; on a machine
// that may be changed, apt installs it, it is in the menu, starts at login and apt removes it
// again) and the release archive of scripts/release.sh, which the running app's own update flow
// installs over an unpacked older release. An install killed at random moments always leaves one
// whole release that starts. scripts/test.sh makes the package and the release first and names
// them in KIVORO_PACKAGE, KIVORO_RELEASE_DIR and KIVORO_RELEASE_PUBKEY; as root it sets
// KIVORO_E2E_SYSTEM_INSTALL=1.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { appBinary, appEnv, killApp, makeHome, onboard, openSettings, removeHome, shellInvoke, sleep, startApp, stopApp, waitFor } from './harness.mjs';
import { makeMinisignKey, startUpdateServer } from '../support/update_server.mjs';
import { bound } from './bounds.mjs';
import { layRelease } from './release_folder.mjs';

const ID = 'com.kivoro.desktop';
const ENTRY = `${ID}.desktop`;
const packagePath = process.env.KIVORO_PACKAGE;
const releaseDir = process.env.KIVORO_RELEASE_DIR;
const releaseKey = process.env.KIVORO_RELEASE_PUBKEY;
const noPackage = packagePath ? false : 'KIVORO_PACKAGE names no package (scripts/test.sh makes one)';
const noRelease = releaseDir && releaseKey ? false : 'KIVORO_RELEASE_DIR names no signed release (scripts/test.sh makes one)';
const noSystemInstall = noPackage
  || (process.getuid() !== 0 && 'apt installs the package as root only')
  || (process.env.KIVORO_E2E_SYSTEM_INSTALL !== '1'
    && 'KIVORO_E2E_SYSTEM_INSTALL=1 lets the test install the package on this machine (scripts/test.sh sets it as root)');

function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  return { status: result.status, output: `${result.stdout}${result.stderr}` };
}

function unpackPackage(home) {
  const root = path.join(home, 'root');
  execFileSync('dpkg-deb', ['-x', packagePath, root]);
  return root;
}

test('the package passes the desktop, AppStream and Debian checks', { skip: noPackage, timeout: bound(300000) }, () => {
  const home = makeHome();
  try {
    const root = unpackPackage(home);
    const usr = path.join(root, 'usr');
    for (const file of ['bin/kivoro', `share/applications/${ENTRY}`, `share/metainfo/${ID}.metainfo.xml`,
      ...['32x32', '128x128', '256x256'].map((size) => `share/icons/hicolor/${size}/apps/${ID}.png`)]) {
      assert.ok(existsSync(path.join(usr, file)), `${file} is installed`);
    }
    const entry = readFileSync(path.join(usr, 'share', 'applications', ENTRY), 'utf8');
    for (const line of ['Exec=kivoro', `Icon=${ID}`, `StartupWMClass=${ID}`, 'Categories=Utility;']) {
      assert.ok(entry.split('\n').includes(line), `the entry holds ${line}`);
    }
    const desktop = run('desktop-file-validate', [path.join(usr, 'share', 'applications', ENTRY)]);
    assert.equal(desktop.status, 0, desktop.output);
    const appstream = run('appstreamcli', ['validate', '--no-net', path.join(usr, 'share', 'metainfo', `${ID}.metainfo.xml`)]);
    assert.equal(appstream.status, 0, appstream.output);

    // Runtime packages only, computed from the binary, plus the web engine's helper and the font.
    const depends = run('dpkg-deb', ['-f', packagePath, 'Depends']).output;
    for (const needed of ['libqt6webenginecore6', 'libqt6webenginecore6-bin', 'fonts-noto-color-emoji', 'libsqlite3-0']) {
      assert.match(depends, new RegExp(`(^|, )${needed}( |,|$)`), `depends on ${needed}: ${depends}`);
    }
    assert.doesNotMatch(depends, /-dev\b/);
    assert.match(run('dpkg-deb', ['-f', packagePath, 'Recommends']).output, /xdg-utils.*playerctl.*gnome-keyring/);

    const lintian = run('lintian', ['--tag-display-limit', '0', packagePath]);
    const errors = lintian.output.split('\n').filter((line) => line.startsWith('E:'));
    assert.deepEqual(errors, [], lintian.output);
  } finally {
    removeHome(home);
  }
});

// The package's marker counts only when root owns it, as dpkg-deb -x leaves it only for root.
const noRootUnpack = noPackage || (process.getuid() !== 0 && 'the unpacked package is root\'s only when root unpacks it');

test('the package\'s app starts from where it is unpacked and leaves updates to the package manager', { skip: noRootUnpack, timeout: bound(240000) }, async () => {
  const home = makeHome();
  let app = null;
  try {
    const binary = path.join(unpackPackage(home), 'usr', 'bin', 'kivoro');
    app = await startApp(home, { binary });
    await app.page.waitForSelector('[data-testid="kivoro-onboarding"]', { timeout: bound(20000) });
    assert.deepEqual(await shellInvoke(app.page, 'plugin:app|bundle_type'), { ok: true, value: 'deb' });
    assert.deepEqual(await app.page.evaluate(() => [window.__KIVORO_SHELL__.updatesAvailable, window.__KIVORO_SHELL__.updatesFromPackage]), [false, true]);
    // The window's class is the desktop entry's StartupWMClass, so the desktop matches the two.
    const windows = run('xdotool', ['search', '--onlyvisible', '--pid', String(app.child.pid)]).output.trim().split('\n');
    const classes = windows.map((id) => run('xprop', ['-id', id, 'WM_CLASS']).output);
    assert.ok(classes.some((c) => c.includes(`"${ID}"`)), classes.join(''));
    const check = await shellInvoke(app.page, 'plugin:updater|check');
    assert.equal(check.ok, false);
    assert.match(check.error, /package manager/);
    // The package's app has no test hooks: the page's cloud settings from the test are ignored.
    await onboard(app.page, { reload: false });
    await stopApp(app);

    // What the settings screen says, in the pet's window as a person opens it.
    app = await startApp(home, { binary });
    await openSettings(app.page);
    const line = await app.page.waitForSelector('[data-testid="kivoro-settings-updates-package"]');
    assert.match(await line.evaluate((el) => el.textContent), /package manager/);
    assert.equal(await app.page.$('[data-testid="kivoro-settings-updates-off"]'), null);
    assert.equal(await app.page.$eval('[data-testid="kivoro-settings-check-update"]', (el) => el.disabled), true);
  } finally {
    if (app) await stopApp(app);
    removeHome(home);
  }
});

function apt(args) {
  const result = spawnSync('apt-get', ['-o', 'DPkg::Lock::Timeout=60', ...args], {
    encoding: 'utf8', timeout: bound(120000), env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
  return { status: result.status, output: `${result.stdout}${result.stderr}${result.error ? result.error.message : ''}` };
}

// Every package on the machine (installed, or with files left) with its version and state.
const packageStates = () => run('dpkg-query', ['-W', '-f', '${Package} ${Version} ${Status}\n']).output
  .split('\n').filter((line) => line && !line.endsWith(' not-installed')).join('\n');
// The state and version of the package, or null when nothing of it is on the machine.
function kivoroState() {
  const { status, output } = run('dpkg-query', ['-W', '-f', '${Status} ${Version}', 'kivoro']);
  return status === 0 && !/ not-installed /.test(output) ? output.trim() : null;
}

// Where an icon theme finds the icon `name`: its files in the theme's own directories, and
// whether the theme's cache (which GTK desktops read instead of the folders) lists it.
function hicolorIcon(name) {
  const theme = '/usr/share/icons/hicolor';
  const index = readFileSync(path.join(theme, 'index.theme'), 'utf8');
  const dirs = [...index.matchAll(/^(?:Scaled)?Directories=(.*)$/gm)].flatMap((m) => m[1].split(',').filter(Boolean));
  const files = dirs.flatMap((dir) => ['png', 'svg', 'xpm'].map((ext) => path.join(theme, dir, `${name}.${ext}`))).filter(existsSync);
  const cache = path.join(theme, 'icon-theme.cache');
  return { files, cached: existsSync(cache) ? readFileSync(cache).includes(Buffer.from(`${name}\0`)) : null };
}

// The program an entry's Exec line starts (its first word, unquoted).
function execProgram(entry) {
  const exec = entry.split('\n').find((line) => line.startsWith('Exec='))?.slice(5) ?? '';
  const quoted = /^"((?:[^"\\]|\\.)*)"/.exec(exec);
  return quoted ? quoted[1].replace(/\\(.)/g, '$1') : exec.split(' ')[0];
}

test('apt installs the package: the menu finds it with its icon, it starts and starts at login, and apt removes it', { skip: noSystemInstall, timeout: bound(300000) }, async (t) => {
  const already = kivoroState();
  if (already) {
    t.skip(`kivoro is on this machine (${already}): the test does not replace it`);
    return;
  }
  const deb = path.resolve(packagePath);
  // Everything the package needs is on the machine: the test downloads nothing.
  const plan = apt(['install', '-s', deb]);
  assert.equal(plan.status, 0, plan.output);
  const fetched = [...plan.output.matchAll(/^Inst (\S+)/gm)].map((m) => m[1]).filter((name) => name !== 'kivoro');
  assert.deepEqual(fetched, [], `apt would download ${fetched.join(', ')}, which scripts/setup.sh should install`);

  const before = packageStates();
  const entryPath = path.join('/usr/share/applications', ENTRY);
  const home = makeHome();
  let app = null;
  let files = [];
  try {
    // The plan holds the package alone, so apt fetches nothing (--no-download refuses a local file).
    const install = apt(['install', '-y', deb]);
    assert.equal(install.status, 0, install.output);
    files = run('dpkg-query', ['-L', 'kivoro']).output.split('\n').filter((f) => f && !statSync(f).isDirectory());

    // The menu entry is where desktops look and passes the check; its program is on PATH, its
    // icon in the theme.
    const desktop = run('desktop-file-validate', [entryPath]);
    assert.equal(desktop.status, 0, desktop.output);
    const entry = readFileSync(entryPath, 'utf8');
    const onPath = run('sh', ['-c', 'command -v "$1"', 'sh', execProgram(entry)]).output.trim();
    assert.equal(onPath, '/usr/bin/kivoro');
    const icon = hicolorIcon(entry.match(/^Icon=(.*)$/m)[1]);
    assert.ok(icon.files.length > 0, 'the icon is in a folder of the hicolor theme');
    assert.notEqual(icon.cached, false, 'the hicolor cache lists the icon');

    // Started as the menu starts it, with a home of its own.
    app = await startApp(home, { binary: execProgram(entry) });
    await app.page.waitForSelector('[data-testid="kivoro-onboarding"]', { timeout: bound(20000) });
    await waitFor('its window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(app.child.pid)]).status === 0, 20000, 200);
    assert.deepEqual(await shellInvoke(app.page, 'plugin:app|bundle_type'), { ok: true, value: 'deb' });

    // Launch at login starts the installed program.
    const enabled = await shellInvoke(app.page, 'plugin:autostart|enable');
    assert.ok(enabled.ok, enabled.error);
    const autostart = path.join(home, '.config', 'autostart', ENTRY);
    const login = run('desktop-file-validate', [autostart]);
    assert.equal(login.status, 0, login.output);
    assert.equal(execProgram(readFileSync(autostart, 'utf8')), '/usr/bin/kivoro');
    await stopApp(app);
    app = null;

    const remove = apt(['remove', '-y', 'kivoro']);
    assert.equal(remove.status, 0, remove.output);
    assert.deepEqual(files.filter(existsSync), [], 'removing the package removes its files');
    assert.equal(existsSync('/usr/share/kivoro'), false);
    assert.notEqual(hicolorIcon(ID).cached, true, 'the hicolor cache no longer lists the icon');
    assert.equal(packageStates(), before, 'the packages are as before');
  } finally {
    if (app) await stopApp(app);
    if (kivoroState()) apt(['purge', '-y', 'kivoro']);
    removeHome(home);
  }
});

// Every file below `dir` with its text (the program by its size).
function releaseFiles(dir) {
  const out = {};
  const walk = (at) => {
    for (const name of readdirSync(path.join(dir, at))) {
      const rel = path.join(at, name);
      const st = statSync(path.join(dir, rel));
      if (st.isDirectory()) walk(rel);
      else out[rel] = rel === 'kivoro' ? `${st.size} bytes` : readFileSync(path.join(dir, rel), 'utf8');
    }
  };
  walk('');
  return out;
}

// Where `files` differs from `release` (at most a few names); empty when it is that release.
function differences(files, release) {
  const names = new Set([...Object.keys(files), ...Object.keys(release)]);
  return [...names].filter((n) => files[n] !== release[n]).slice(0, 5);
}

// The process running `program`, started by the app's own restart (not a child of the test).
function processOf(program) {
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === program) return Number(pid);
    } catch {}
  }
  return null;
}

test('the running app installs the release archive over an unpacked older release, and the new version starts', { skip: noRelease, timeout: bound(300000) }, async () => {
  const feed = JSON.parse(readFileSync(path.join(releaseDir, 'latest.json'), 'utf8'));
  const offer = feed.platforms[`linux-${process.arch === 'arm64' ? 'aarch64' : 'x86_64'}`];
  const archive = readFileSync(path.join(releaseDir, path.basename(new URL(offer.url).pathname)));
  const server = await startUpdateServer({ version: feed.version, archive, signature: offer.signature });
  const home = makeHome();
  const appDir = path.join(home, 'Apps', 'kivoro');
  layRelease(appDir);
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: releaseKey };
  let app = null;
  let restarted = null;
  try {
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    const older = await shellInvoke(app.page, 'plugin:app|version');
    assert.notEqual(older.value, feed.version);
    await onboard(app.page, { reload: false });
    await stopApp(app);

    // The page's own check at start finds the release, installs it and restarts the app.
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    const old = app;
    await waitFor('the older copy to end after the install', () => old.child.exitCode !== null || old.child.signalCode !== null, 120000, 200);
    assert.equal(old.child.exitCode, 0, old.log());
    try {
      old.browser.disconnect();
    } catch {}
    app = null;
    assert.ok(server.requests.includes('/kivoro.tar.gz'), `the archive was fetched: ${server.requests}`);
    // The folder is the release archive's, whole, and nothing is left beside it.
    const unpacked = execFileSync('tar', ['-tzf', path.join(releaseDir, path.basename(new URL(offer.url).pathname))], { encoding: 'utf8' })
      .split('\n').filter((n) => n && !n.endsWith('/')).map((n) => n.replace(/^kivoro\//, '')).sort();
    assert.deepEqual(Object.keys(releaseFiles(appDir)).sort(), unpacked);
    assert.deepEqual(readdirSync(path.dirname(appDir)), ['kivoro']);

    // The restart runs the new release (its log goes on in the old one's), and its window shows.
    const program = path.join(appDir, 'kivoro');
    restarted = await waitFor('the new release to run', () => processOf(program), 60000, 200);
    await waitFor('the new version to start', () => readFileSync(old.logPath, 'utf8').includes(`Kivoro ${feed.version} started`), 60000, 200);
    await waitFor('its window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(restarted)]).status === 0, 30000, 200);
  } finally {
    if (restarted) {
      process.kill(restarted, 'SIGTERM');
      await waitFor('the new release to end', () => processOf(path.join(appDir, 'kivoro')) === null, 10000, 100).catch(() => {});
    }
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});

test('an install killed at random moments always leaves one whole release that starts', { timeout: bound(600000) }, async () => {
  const home = makeHome();
  const appDir = path.join(home, 'Apps', 'kivoro');
  const many = (tag) => Object.fromEntries(Array.from({ length: 1500 }, (_, i) => [`data/${i % 30}/${tag}-${i}.txt`, `${tag} ${i}`]));
  // The new release, packed once.
  const src = path.join(home, 'new-release');
  layRelease(path.join(src, 'kivoro'), { ...many('new'), 'release.txt': 'new' });
  execFileSync('tar', ['-czf', path.join(home, 'new.tar.gz'), '-C', src, 'kivoro']);
  const archive = readFileSync(path.join(home, 'new.tar.gz'));
  const newFiles = releaseFiles(path.join(src, 'kivoro'));
  rmSync(src, { recursive: true, force: true });
  layRelease(appDir, { ...many('old'), 'release.txt': 'old' });
  const oldFiles = releaseFiles(appDir);

  const key = makeMinisignKey();
  const server = await startUpdateServer({ version: '9.0.0', archive, signature: key.signFile(archive, '9.0.0') });
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: key.setting };
  const side = path.join(path.dirname(appDir), '.kivoro.kivoro-update');
  let app = null;
  const seen = { old: 0, new: 0 };
  try {
    // How long one install takes here, so that the kills fall inside it.
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, '9.0.0');
    const began = Date.now();
    const whole = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.ok(whole.ok, whole.error);
    const took = Date.now() - began;
    assert.deepEqual(differences(releaseFiles(appDir), newFiles), []);
    await stopApp(app);
    app = null;

    for (let round = 0; round < 6; round += 1) {
      layRelease(appDir, { ...many('old'), 'release.txt': 'old' });
      app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
      assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, '9.0.0');
      shellInvoke(app.page, 'plugin:updater|download_and_install').catch(() => {});
      await sleep(Math.round(Math.random() * took * 1.2));
      await killApp(app);
      app = null;

      const files = releaseFiles(appDir);
      const which = files['release.txt'];
      assert.ok(which === 'old' || which === 'new', `round ${round}: the folder holds ${which}`);
      assert.deepEqual(differences(files, which === 'old' ? oldFiles : newFiles), [], `round ${round}: the ${which} release is whole`);
      seen[which] += 1;

      // The next start runs and removes what the cut install left beside the folder.
      app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
      assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
      await waitFor('the leftovers to go', () => !existsSync(side), 20000, 100);
      assert.deepEqual(differences(releaseFiles(appDir), which === 'old' ? oldFiles : newFiles), []);
      await stopApp(app);
      app = null;
    }
    console.log(`killed installs left the old release ${seen.old} times, the new one ${seen.new} times (one install: ${took} ms)`);
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});

// The release archive of scripts/release.sh and the feed's offer of it.
function offeredRelease() {
  const feed = JSON.parse(readFileSync(path.join(releaseDir, 'latest.json'), 'utf8'));
  const offer = feed.platforms[`linux-${process.arch === 'arm64' ? 'aarch64' : 'x86_64'}`];
  const file = path.join(releaseDir, path.basename(new URL(offer.url).pathname));
  return { feed, offer, file, archive: readFileSync(file) };
}

// The release archive unpacked into `where` as a person does (making <where>/kivoro), as an
// older release: its program is the test build's, whose update hooks reach the loopback feed.
function unpackOlderRelease(file, where) {
  mkdirSync(where, { recursive: true });
  execFileSync('tar', ['-xzf', file, '-C', where]);
  copyFileSync(appBinary, path.join(where, 'kivoro', 'kivoro'));
  return path.join(where, 'kivoro');
}

// Every file below `dir` with its bytes, and every folder.
function snapshot(dir) {
  const out = {};
  const walk = (at) => {
    for (const name of readdirSync(path.join(dir, at))) {
      const rel = path.join(at, name);
      if (statSync(path.join(dir, rel)).isDirectory()) {
        out[`${rel}/`] = '';
        walk(rel);
      } else {
        out[rel] = readFileSync(path.join(dir, rel)).toString('base64');
      }
    }
  };
  walk('');
  return out;
}

test('an update never deletes a person\'s files: unpacked into Downloads it leaves them byte for byte, and a file inside the release folder stops it', { skip: noRelease, timeout: bound(420000) }, async () => {
  const { feed, offer, file, archive } = offeredRelease();
  const server = await startUpdateServer({ version: feed.version, archive, signature: offer.signature });
  const home = makeHome();
  const downloads = path.join(home, 'Downloads');
  const persons = {
    'holiday.jpg': Buffer.from(Array.from({ length: 40000 }, (_, i) => (i * 7919) % 256)),
    'tax-2025/return.pdf': Buffer.from('%PDF-1.4 the person\'s return'),
    '.env': Buffer.from('OPENAI_API_KEY=sk-the-persons-own-key\n'),
  };
  for (const [name, bytes] of Object.entries(persons)) {
    mkdirSync(path.dirname(path.join(downloads, name)), { recursive: true });
    writeFileSync(path.join(downloads, name), bytes);
  }
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: releaseKey };
  let app = null;
  try {
    const appDir = unpackOlderRelease(file, downloads);
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, feed.version);
    const installed = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(installed.ok, true, installed.error);
    await stopApp(app);
    app = null;
    for (const [name, bytes] of Object.entries(persons)) {
      assert.ok(readFileSync(path.join(downloads, name)).equals(bytes), `${name} is as it was`);
    }
    assert.deepEqual(readdirSync(downloads).sort(), ['.env', 'holiday.jpg', 'kivoro', 'tax-2025']);
    const released = execFileSync('tar', ['-xzOf', file, 'kivoro/kivoro'], { maxBuffer: 256 * 1024 * 1024 });
    assert.ok(readFileSync(path.join(appDir, 'kivoro')).equals(released), 'the folder holds the new release');

    // A file of the person's inside the release folder: refused at the check at start, named
    // in the settings screen, and nothing anywhere changed.
    rmSync(appDir, { recursive: true, force: true });
    unpackOlderRelease(file, downloads);
    writeFileSync(path.join(appDir, 'notes.txt'), 'mine');
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    await onboard(app.page, { reload: false });
    await stopApp(app);
    const before = snapshot(downloads);
    const fetched = server.requests.filter((r) => r.endsWith('.tar.gz')).length;
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    await openSettings(app.page);
    const notice = await app.page.waitForSelector('[data-testid="kivoro-settings-update-notice"]', { timeout: bound(30000) });
    await waitFor('the refusal', async () => /holds notes\.txt, which is not part of Kivoro/.test(await notice.evaluate((el) => el.textContent)), 30000, 200);
    assert.equal(await notice.evaluate((el) => el.textContent),
      `Update not installed: ${appDir} holds notes.txt, which is not part of Kivoro. Move it out of that folder, or update by unpacking the new release.`);
    assert.deepEqual(snapshot(downloads), before, 'nothing in the release folder or beside it changed');
    assert.equal(server.requests.filter((r) => r.endsWith('.tar.gz')).length, fetched, 'nothing was downloaded');
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});

test('a release folder of the layout before lists is updated only while it holds nothing but a release\'s own names', { skip: noRelease, timeout: bound(240000) }, async () => {
  const { feed, offer, file, archive } = offeredRelease();
  const server = await startUpdateServer({ version: feed.version, archive, signature: offer.signature });
  const home = makeHome();
  const appDir = path.join(home, 'Apps', 'kivoro');
  layRelease(appDir, { [`share/metainfo/${ID}.metainfo.xml`]: '<component/>', [`share/icons/hicolor/32x32/apps/${ID}.png`]: 'png' }, { list: false });
  writeFileSync(path.join(appDir, 'holiday.jpg'), 'jpeg');
  const env = { KIVORO_UPDATER_ENDPOINT: `${server.url}/latest.json`, KIVORO_UPDATER_PUBKEY: releaseKey };
  let app = null;
  try {
    app = await startApp(home, { env, binary: path.join(appDir, 'kivoro') });
    assert.equal((await shellInvoke(app.page, 'plugin:updater|check')).value?.version, feed.version);
    const before = snapshot(appDir);
    const refused = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(refused.ok, false);
    assert.equal(refused.error, `the update was not installed: ${appDir} holds holiday.jpg, which is not part of the release. Move it out of that folder, or update by unpacking the new release.`);
    assert.deepEqual(snapshot(appDir), before);
    assert.deepEqual(readdirSync(path.dirname(appDir)), ['kivoro']);

    rmSync(path.join(appDir, 'holiday.jpg'));
    const installed = await shellInvoke(app.page, 'plugin:updater|download_and_install');
    assert.equal(installed.ok, true, installed.error);
    const listed = execFileSync('tar', ['-tzf', file], { encoding: 'utf8' }).split('\n').filter((n) => n && !n.endsWith('/'))
      .map((n) => n.replace(/^kivoro\//, '')).sort();
    assert.deepEqual(Object.keys(releaseFiles(appDir)).sort(), listed);
    assert.deepEqual(readdirSync(path.dirname(appDir)), ['kivoro'], 'the older release is gone whole');
  } finally {
    if (app) await stopApp(app);
    await server.close();
    removeHome(home);
  }
});

// The README's Install steps for the release archive, as its code block gives them.
function readmeInstallSteps() {
  const readme = readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'README.md'), 'utf8');
  const after = readme.slice(readme.indexOf('The release archive, which the app updates itself'));
  const block = after.slice(after.indexOf('\n    ') + 1);
  const steps = block.slice(0, block.indexOf('\n\n')).split('\n').map((line) => line.trim());
  const remove = /`(~\/\.local\/opt\/kivoro\/install\.sh --remove)`/.exec(after)[1];
  return { steps, remove };
}

test('the README\'s Install steps, run as written in a fresh home, put Kivoro in the menu with its icon, and take it away again', { skip: noRelease, timeout: bound(240000) }, async () => {
  const { file } = offeredRelease();
  const { steps, remove } = readmeInstallSteps();
  assert.equal(steps.length, 3, steps.join('\n'));
  const home = makeHome();
  const where = path.join(home, 'where-the-archive-is');
  mkdirSync(where);
  // The archive under the name the README uses.
  const named = /tar -xzf (\S+)/.exec(steps.join('\n'))[1];
  copyFileSync(file, path.join(where, named));
  const shellEnv = { PATH: process.env.PATH, HOME: home, LANG: 'C.UTF-8' };
  const sh = (line) => {
    const done = spawnSync('sh', ['-c', line], { cwd: where, env: shellEnv, encoding: 'utf8' });
    assert.equal(done.status, 0, `${line}\n${done.stdout}${done.stderr}`);
  };
  let started = null;
  try {
    for (const line of steps) sh(line);
    const program = path.join(home, '.local', 'opt', 'kivoro', 'kivoro');
    const entry = path.join(home, '.local', 'share', 'applications', ENTRY);
    assert.equal(run('desktop-file-validate', [entry]).output, '');
    assert.equal(readlinkSync(path.join(home, '.local', 'bin', 'kivoro')), program);
    const text = readFileSync(entry, 'utf8');
    assert.match(text, new RegExp(`^Icon=${ID.replaceAll('.', '\\.')}$`, 'm'));
    // The icon theme looks in $XDG_DATA_HOME/icons/hicolor/<size>/apps/<name>.png.
    for (const size of ['32x32', '128x128', '256x256']) {
      assert.ok(existsSync(path.join(home, '.local', 'share', 'icons', 'hicolor', size, 'apps', `${ID}.png`)), size);
    }
    // The menu starts what the entry's Exec names: that program, with its window.
    // The program it starts keeps gio's output open, so gio's own is not waited for.
    const launched = spawnSync('gio', ['launch', entry], { env: appEnv(home), stdio: 'ignore', timeout: bound(30000) });
    assert.equal(launched.status, 0, String(launched.error ?? ''));
    started = await waitFor('the program to start from the menu entry', () => processOf(program), 30000, 200);
    await waitFor('its window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(started)]).status === 0, 60000, 200);

    const release = snapshot(path.dirname(program));
    sh(remove);
    assert.ok(!existsSync(entry) && !existsSync(path.join(home, '.local', 'bin', 'kivoro')));
    assert.ok(!existsSync(path.join(home, '.local', 'share', 'icons', 'hicolor', '32x32', 'apps', `${ID}.png`)));
    assert.deepEqual(snapshot(path.dirname(program)), release, 'the release folder is as it was');
  } finally {
    if (started) {
      process.kill(started, 'SIGTERM');
      await waitFor('the program to end', () => processOf(path.join(home, '.local', 'opt', 'kivoro', 'kivoro')) === null, 10000, 100).catch(() => {});
    }
    removeHome(home);
  }
});
