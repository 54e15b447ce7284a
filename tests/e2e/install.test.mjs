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
import { appBinary, killApp, makeHome, onboard, removeHome, shellInvoke, sleep, startApp, stopApp, waitFor } from './harness.mjs';
import { makeMinisignKey, startUpdateServer } from '../support/update_server.mjs';
import { bound } from './bounds.mjs';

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

test('the package\'s app starts from where it is unpacked and leaves updates to the package manager', { skip: noPackage, timeout: bound(240000) }, async () => {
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
    const pet = await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
    const box = await pet.boundingBox();
    await app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    await (await app.page.waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) })).click();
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

// An unpacked release of the test build (its update hooks reach the loopback feed) with files
// of its own.
function layRelease(dir, files = {}) {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  copyFileSync(appBinary, path.join(dir, 'kivoro'));
  execFileSync('chmod', ['755', path.join(dir, 'kivoro')]);
  writeFileSync(path.join(dir, ENTRY), '[Desktop Entry]\n');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), text);
  }
}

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
      .split('\n').filter((n) => n && !n.endsWith('/')).map((n) => n.replace(/^\.\//, '')).sort();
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
  layRelease(src, { ...many('new'), 'release.txt': 'new' });
  execFileSync('tar', ['-czf', path.join(home, 'new.tar.gz'), '-C', src, '.']);
  const archive = readFileSync(path.join(home, 'new.tar.gz'));
  const newFiles = releaseFiles(src);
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
