// The real application on a store it cannot use: it tells the person in a message box, leaves
// the file as it is and ends with status 1. On a disk that is full or read-only it keeps
// answering reads and names the storage in its failures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { PREFERENCES, dataDir, makeHome, onboard, removeHome, runAppToEnd, shellInvoke, sleep, sql, startApp, stopApp, waitFor, xdotool } from './harness.mjs';
import { bound } from './bounds.mjs';

const STORAGE_PREFIX = 'local storage failed: ';

// Mounts a small tmpfs on `dir` (as root); null where mounting is not allowed.
function mountTmpfs(dir, size = '2m') {
  mkdirSync(dir, { recursive: true });
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', dir], { stdio: 'pipe', timeout: bound(10000) });
    return dir;
  } catch (e) {
    return null;
  }
}

function remount(dir, mode) {
  execFileSync('mount', ['-o', `remount,${mode}`, dir], { stdio: 'pipe', timeout: bound(10000) });
}

function unmount(dir) {
  try {
    execFileSync('umount', ['-l', dir], { stdio: 'pipe', timeout: bound(10000) });
  } catch {}
}

// Writes a file until the disk is full; returns its path.
function fillDisk(dir) {
  const filler = path.join(dir, 'filler');
  const fd = openSync(filler, 'w');
  const chunk = Buffer.alloc(16 * 1024, 0x61);
  try {
    for (;;) writeSync(fd, chunk);
  } catch (e) {
    if (e.code !== 'ENOSPC') throw e;
  } finally {
    closeSync(fd);
  }
  return filler;
}

function windowsNamed(name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', name], { timeout: bound(5000) }).toString().trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

describe('a store that cannot be used', { timeout: bound(180000) }, () => {
  test('is named in a message box before the app ends with status 1', async () => {
    const home = makeHome();
    try {
      mkdirSync(dataDir(home), { recursive: true });
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      const garbage = 'this is not a database, just text that is long enough to be read as a header';
      writeFileSync(store, garbage);
      const ended = runAppToEnd(home, { env: { KIVORO_NO_ERROR_DIALOG: '' }, timeoutMs: 60000 });
      const box = await waitFor('the message box', () => windowsNamed('Kivoro').at(-1), 30000, 250);
      // No window manager on the test display: focus the box ourselves, then press Return until
      // the box has taken it and the app has ended.
      let finished = false;
      ended.then(() => (finished = true));
      await waitFor('the box to take Return', () => {
        if (finished) return true;
        xdotool('windowfocus', '--sync', box);
        xdotool('key', 'Return');
        return false;
      }, 30000, 500);
      const { code, output } = await ended;
      assert.equal(code, 1, output);
      assert.match(output, /Failed to setup app: error encountered during setup hook: file is not a database/);
      assert.equal(readFileSync(store, 'utf8'), garbage);
    } finally {
      removeHome(home);
    }
  });

  test('with one damaged page is not written to', async () => {
    const home = makeHome();
    try {
      const first = await startApp(home);
      await stopApp(first);
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      sql(store, 'CREATE TABLE filler(b BLOB)');
      for (let i = 0; i < 4; i += 1) sql(store, 'INSERT INTO filler SELECT randomblob(3000) FROM (SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4)');
      const bytes = readFileSync(store);
      const pageSize = bytes.readUInt16BE(16);
      const pages = bytes.length / pageSize;
      // Scramble the last page but one (a page of the filler table).
      bytes.fill(0x5a, (pages - 2) * pageSize, (pages - 1) * pageSize);
      writeFileSync(store, bytes);
      const { code, output } = await runAppToEnd(home, { timeoutMs: 60000 });
      assert.equal(code, 1, output);
      assert.match(output, /Failed to setup app: error encountered during setup hook: database disk image is malformed/);
      assert.ok(readFileSync(store).equals(bytes), 'the store was not written');
      await sleep(0);
    } finally {
      removeHome(home);
    }
  });

  test('from a newer version is refused and left byte for byte as it was', async () => {
    const home = makeHome();
    try {
      const first = await startApp(home);
      await stopApp(first);
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      sql(store, 'CREATE TABLE future_things(id INTEGER PRIMARY KEY, note TEXT)');
      sql(store, "CREATE TRIGGER future_note AFTER INSERT ON messages BEGIN INSERT INTO future_things(note) VALUES ('x'); END");
      sql(store, 'PRAGMA user_version = 3');
      const bytes = readFileSync(store);
      const { code, output } = await runAppToEnd(home, { timeoutMs: 60000 });
      assert.equal(code, 1, output);
      assert.match(output, /Failed to setup app: error encountered during setup hook: the data file comes from a newer version of the app \(schema version 3/);
      assert.ok(readFileSync(store).equals(bytes), 'the store was not written');
    } finally {
      removeHome(home);
    }
  });

  test('with values out of range in the profile and the window still starts and answers', async () => {
    const home = makeHome();
    let app;
    try {
      const first = await startApp(home);
      await stopApp(first);
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      sql(store, 'UPDATE bexo_profile SET level = -5, hunger = -5');
      // The first start's quit stored the window where it was; the place here is the test's own.
      sql(store, 'UPDATE settings SET position_x = 80, position_y = 80, width = -5, height = -5');
      app = await startApp(home);
      assert.match(app.log(), /main window geometry applied: 80,80 200x206/);
      const boot = await shellInvoke(app.page, 'bootstrap_bexo');
      assert.ok(boot.ok, boot.error);
      assert.equal(boot.value.profile.level, 1);
      assert.equal(boot.value.profile.hunger, 0);
      assert.equal(boot.value.settings.width, 200);
      await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
      await onboard(app.page, { reload: false });
    } finally {
      if (app) await stopApp(app);
      removeHome(home);
    }
  });
});

describe('a disk that refuses writes', { timeout: bound(240000) }, () => {
  test('when full: reads answer, writes name the storage, and work again once space is back', async (t) => {
    const home = makeHome();
    const folder = mountTmpfs(dataDir(home));
    if (!folder) {
      t.skip('mounting a tmpfs is not allowed here');
      removeHome(home);
      return;
    }
    let app;
    try {
      app = await startApp(home);
      await onboard(app.page, { reload: false });
      const filler = fillDisk(folder);

      // Long turns until the store cannot grow: each answered one is acknowledged.
      const acknowledged = [];
      let refused = null;
      for (let i = 0; i < 40 && !refused; i += 1) {
        const sent = await shellInvoke(app.page, 'send_chat_message', { message: `turn ${i} ${'x'.repeat(30000)}` });
        if (sent.ok) acknowledged.push(sent.value.reply.id);
        else refused = sent.error;
      }
      assert.ok(refused, 'a write failed on the full disk');
      assert.ok(refused.startsWith(STORAGE_PREFIX), refused);
      for (const read of ['bootstrap_bexo', 'export_local_backup']) {
        const answer = await shellInvoke(app.page, read);
        assert.ok(answer.ok, `${read}: ${answer.error}`);
      }

      rmSync(filler);
      const again = await shellInvoke(app.page, 'send_chat_message', { message: 'there is room again' });
      assert.ok(again.ok, again.error);
      await stopApp(app);
      app = null;
      const store = path.join(folder, 'poddo.sqlite3');
      const ids = new Set(sql(store, 'SELECT id FROM messages').map((r) => r[0]));
      for (const id of [...acknowledged, again.value.reply.id]) assert.ok(ids.has(id), `reply ${id} was kept`);
      assert.deepEqual(sql(store, 'SELECT muted FROM settings'), [[1]]);
    } finally {
      if (app) await stopApp(app);
      unmount(folder);
      removeHome(home);
    }
  });

  test('a stale lock in a read-only folder is told as such, not as a running copy', async (t) => {
    const home = makeHome();
    const folder = mountTmpfs(dataDir(home), '64m');
    if (!folder) {
      t.skip('mounting a tmpfs is not allowed here');
      removeHome(home);
      return;
    }
    let app;
    try {
      app = await startApp(home);
      // A crash leaves the lock behind; on a read-only folder it cannot be taken over.
      app.child.kill('SIGKILL');
      await app.exited;
      try {
        app.browser.disconnect();
      } catch {}
      app = null;
      assert.ok(existsSync(path.join(folder, 'kivoro.lock')), 'the killed process left its lock');
      // The web engine's helpers may still hold files open for a moment.
      await waitFor('a read-only remount', () => {
        remount(folder, 'ro');
        return true;
      }, 20000, 500);
      const second = await runAppToEnd(home, { timeoutMs: 60000 });
      assert.notEqual(second.code, 0, second.output);
      assert.match(second.output, /data folder .* is read-only/);
      assert.doesNotMatch(second.output, /already running/);
    } finally {
      if (app) await stopApp(app);
      unmount(folder);
      removeHome(home);
    }
  });
});

// A store the app opens but cannot change (its messages table turned into a view): in Settings
// the person's backup and the reset both work, each on a fresh store, with the old file kept
// beside it under the time and named in the log.
describe('the way out of a store that cannot be changed', { timeout: bound(240000) }, () => {
  const NOTICE = '[data-testid="kivoro-panel-notice"]';
  const noticeIs = (page, text) =>
    waitFor(`the notice "${text}"`, async () => (await page.$eval(NOTICE, (el) => el.textContent).catch(() => '')) === text, 20000, 200);
  const breakStore = (db) => {
    sql(db, 'ALTER TABLE messages RENAME TO kept_messages');
    sql(db, 'CREATE VIEW messages AS SELECT * FROM kept_messages');
  };
  const keptFiles = (home) => readdirSync(dataDir(home)).filter((name) => /^poddo\.sqlite3\.unusable-\d{8}T\d{6}Z(-\d+)?$/.test(name));
  const openSettings = async (page) => {
    const pet = await page.waitForSelector('[data-testid="kivoro-pet"]');
    const box = await pet.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    await (await page.waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) })).click();
    await page.waitForSelector('[data-testid="kivoro-settings"]');
  };
  const press = async (page, selector) => {
    const button = await page.waitForSelector(selector);
    await button.evaluate((el) => el.scrollIntoView());
    await button.click();
  };

  test('the backup loads and the reset starts over in the person\'s language', async () => {
    const home = makeHome();
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const backup = path.join(home, 'my backup.kivoro');
    let app;
    try {
      app = await startApp(home);
      await onboard(app.page, { reload: false });
      const sent = await shellInvoke(app.page, 'export_local_backup');
      assert.ok(sent.ok, sent.error);
      writeFileSync(backup, sent.value);
      await stopApp(app);
      sql(db, "INSERT INTO messages (role, content, emotion, created_at) VALUES ('user', 'a line to keep', 'thinking', '2026-01-01T00:00:00+00:00')");
      breakStore(db);

      app = await startApp(home, { env: { KIVORO_TEST_DIALOG_PATH: backup } });
      await openSettings(app.page);
      await press(app.page, '[data-testid="kivoro-settings-import"]');
      await noticeIs(app.page, 'Backup loaded successfully. Progress and memory have been restored.');
      const [kept] = keptFiles(home);
      assert.ok(kept, readdirSync(dataDir(home)).join(' '));
      assert.deepEqual(sql(path.join(dataDir(home), kept), "SELECT COUNT(*) FROM kept_messages WHERE content = 'a line to keep'"), [[1]]);
      assert.deepEqual(sql(db, "SELECT type FROM sqlite_master WHERE name = 'messages'"), [['table']]);
      assert.match(app.log(), new RegExp(`kept as .*${kept.replace(/\./g, '\\.')}`));
      await stopApp(app);

      // Broken again, then reset: onboarding and its result in English, the person's language.
      breakStore(db);
      app = await startApp(home, { env: { KIVORO_TEST_DIALOG_CONFIRM: 'yes' } });
      await openSettings(app.page);
      await press(app.page, '[data-testid="kivoro-settings-reset"]');
      const onboarding = await app.page.waitForSelector('[data-testid="kivoro-onboarding"]', { timeout: bound(20000) });
      await waitFor('the reset result', () =>
        app.page.$eval('[data-testid="kivoro-onboarding-notice"]', (el) => el.textContent).catch(() => '').then((t) => t === 'Account reset complete. Let us start again from onboarding.'), 20000, 200);
      assert.match(await onboarding.evaluate((el) => el.textContent), /Privacy & Data Safety/);
      assert.equal(keptFiles(home).length, 2);
      assert.deepEqual(sql(db, 'SELECT language, onboarding_completed, user_name FROM settings'), [['en', 0, null]]);

      // An Indonesian user who resets stays in Indonesian.
      await onboard(app.page, { preferences: { ...PREFERENCES, language: 'id' }, waitFor: '[data-testid="kivoro-pet"]', timeoutMs: 30000 });
      await openSettings(app.page);
      await press(app.page, '[data-testid="kivoro-settings-reset"]');
      await waitFor('the reset result in Indonesian', () =>
        app.page.$eval('[data-testid="kivoro-onboarding-notice"]', (el) => el.textContent).catch(() => '').then((t) => t === 'Reset akun selesai. Yuk mulai lagi dari onboarding.'), 20000, 200);
      assert.deepEqual(sql(db, 'SELECT language FROM settings'), [['id']]);
      // A store that can be used is emptied in place.
      assert.equal(keptFiles(home).length, 2);
    } finally {
      if (app) await stopApp(app);
      removeHome(home);
    }
  });
});
