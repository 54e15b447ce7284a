// The real application: start-up on the store, the embedded page, the shell API and its
// permission set, stored geometry, and push-to-talk.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  dataDir,
  makeHome,
  onboardedHome,
  removeHome,
  settledWindow,
  shellInvoke,
  sleep,
  sql,
  startApp,
  stopApp,
  waitFor,
  windowRect,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

describe('first start', { timeout: bound(120000) }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('creates the database with its five tables and seeded rows', () => {
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    assert.ok(existsSync(db), 'poddo.sqlite3 exists');
    const tables = sql(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name").map((r) => r[0]);
    assert.deepEqual(tables, ['action_rate_limits', 'bexo_profile', 'memories', 'messages', 'settings']);
    assert.deepEqual(sql(db, 'SELECT position_x, position_y, width, height, always_on_top FROM settings'), [[80, 80, 240, 240, 1]]);
  });

  test('serves the page from the embedded assets', async () => {
    const { page } = app;
    assert.equal(page.url(), 'kivoro://localhost/index.html');
    assert.equal(await page.title(), 'Kivoro');
    await page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(15000) });
    const probe = await page.evaluate(async () => {
      const get = (p) =>
        new Promise((resolve) => {
          const xhr = new XMLHttpRequest();
          xhr.open('GET', p);
          xhr.onload = () => resolve({ status: xhr.status, type: xhr.getResponseHeader('content-type'), length: xhr.responseText.length });
          xhr.onerror = () => resolve({ status: 'error' });
          xhr.send();
        });
      return { favicon: await get('/favicon.svg'), icons: await get('/icons.svg'), missing: await get('/no-such-file.js') };
    });
    assert.equal(probe.favicon.status, 200);
    assert.match(probe.favicon.type, /^image\/svg\+xml/);
    assert.ok(probe.favicon.length > 0);
    assert.equal(probe.icons.status, 200);
    assert.equal(probe.missing.status, 'error');
  });

  test('puts the shell API on the page and answers granted operations', async () => {
    const { page } = app;
    assert.equal(await page.evaluate(() => typeof window.__KIVORO_SHELL__), 'object');
    assert.deepEqual(await shellInvoke(page, 'plugin:app|version'), { ok: true, value: '0.1.10' });
    const rect = await windowRect(page);
    for (const key of ['x', 'y', 'width', 'height']) assert.ok(Number.isInteger(rect[key]), key);
    assert.ok(rect.width >= 200 && rect.height >= 206);
    const monitor = await shellInvoke(page, 'plugin:window|current_monitor');
    assert.ok(monitor.ok);
    assert.ok(monitor.value.workArea.size.width > 0);
    const scale = (await shellInvoke(page, 'plugin:window|scale_factor')).value;
    assert.equal(typeof scale, 'number');
    // The pass-through poll's one reading agrees with the separate ones.
    const reading = (await shellInvoke(page, 'plugin:window|cursor_reading')).value;
    assert.deepEqual(reading.outer, { x: rect.x, y: rect.y });
    assert.equal(reading.scale, scale);
    assert.deepEqual(reading.cursor, (await shellInvoke(page, 'plugin:window|cursor_position')).value);
  });

  test('refuses operations outside the permission set and changes nothing', async () => {
    const { page } = app;
    const before = await settledWindow(page);
    const refused = await shellInvoke(page, 'plugin:window|set_resizable', { value: false });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /not allowed/);
    const close = await shellInvoke(page, 'plugin:window|close');
    assert.equal(close.ok, false);
    assert.deepEqual(await windowRect(page), before);
    const shortcut = await shellInvoke(page, 'plugin:global-shortcut|register', { shortcut: 'ctrl+k' });
    assert.equal(shortcut.ok, false);
  });

  test('moves and resizes the window through granted operations, never below the minimum', async () => {
    const { page } = app;
    await settledWindow(page);
    assert.ok((await shellInvoke(page, 'plugin:window|set_min_size', { width: 200, height: 206 })).ok);
    assert.ok((await shellInvoke(page, 'plugin:window|set_position', { x: 140, y: 90 })).ok);
    await waitFor('the window to move', async () => {
      const p = await shellInvoke(page, 'plugin:window|outer_position');
      return p.value.x === 140 && p.value.y === 90;
    }, 5000);
    const was = JSON.stringify((await shellInvoke(page, 'plugin:window|outer_size')).value);
    assert.ok((await shellInvoke(page, 'plugin:window|set_size', { width: 100, height: 100 })).ok);
    const size = await waitFor('the window resized', async () => {
      const s = await shellInvoke(page, 'plugin:window|outer_size');
      return JSON.stringify(s.value) !== was ? s : null;
    }, 5000);
    assert.deepEqual(size.value, { width: 200, height: 206 });
    const bad = await shellInvoke(page, 'plugin:window|set_position', { x: 'left' });
    assert.equal(bad.ok, false);
  });

  test("a page that cannot be loaded gives way to the pet's own page", async () => {
    const { page } = app;
    await page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(15000) });
    for (const address of ['kivoro://localhost/no-such-page.html', 'kivoro://elsewhere/index.html']) {
      // A mark that only the document we leave carries.
      await page.evaluate((to) => {
        window.__leftBehind = true;
        window.location.href = to;
      }, address);
      await waitFor(`the way back from ${address}`, async () => {
        if (page.url() !== 'kivoro://localhost/index.html') return false;
        if (await page.evaluate(() => window.__leftBehind === true)) return false;
        return page.$('[data-testid="kivoro-pet"]');
      }, 30000, 250);
    }
    assert.match(app.log(), /back to the app's own page/);
    assert.ok((await shellInvoke(page, 'bootstrap_bexo')).ok);
  });

  test('Alt+Space sends one pressed and one released event', async () => {
    const { page } = app;
    await page.evaluate(async () => {
      window.__voiceEvents = [];
      for (const name of ['poddo://voice-shortcut-pressed', 'poddo://voice-shortcut-released']) {
        await window.__KIVORO_SHELL__.listen(name, (e) => window.__voiceEvents.push([e.event, e.payload]));
      }
    });
    xdotool('keydown', 'alt+space');
    await sleep(1200); // long enough for the server's key repeat
    xdotool('keyup', 'space');
    xdotool('keyup', 'alt');
    const events = await waitFor('both voice events', async () => {
      const got = await page.evaluate(() => window.__voiceEvents);
      return got.length >= 2 ? got : null;
    }, 5000);
    await sleep(300);
    assert.deepEqual(await page.evaluate(() => window.__voiceEvents), [
      ['poddo://voice-shortcut-pressed', null],
      ['poddo://voice-shortcut-released', null],
    ]);
    assert.equal(events.length, 2);
    // Space alone is not the shortcut.
    xdotool('key', 'space');
    await sleep(300);
    assert.equal((await page.evaluate(() => window.__voiceEvents)).length, 2);
  });
});

describe('stored geometry', { timeout: bound(120000) }, () => {
  let home;

  before(async () => {
    home = makeHome();
    const first = await startApp(home);
    await stopApp(first);
  });

  after(() => removeHome(home));

  test('is applied to the window at start, raised to the minimum size', async () => {
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    sql(db, 'UPDATE settings SET position_x = ?, position_y = ?, width = ?, height = ? WHERE id = 1', [310, 170, 150, 100]);
    const app = await startApp(home);
    try {
      // The core puts the stored geometry on the window before the page loads; the page then
      // chooses its own window mode.
      assert.match(app.log(), /main window geometry applied: 310,170 200x206/);
    } finally {
      await stopApp(app);
    }
  });

  test('off every screen, or out of range, reaches neither the window nor the page', async () => {
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    await onboardedHome({ home });
    sql(db, 'UPDATE settings SET position_x = ?, position_y = ?, width = ?, height = ?, scale = ?, opacity = ? WHERE id = 1', [-50000, -50000, 99999999, 99999999, 1e308, -3]);
    const app = await startApp(home);
    try {
      await app.page.waitForSelector('[data-testid="kivoro-pet"] svg');
      const win = await settledWindow(app.page);
      assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.width <= 1280 && win.y + win.height <= 800, JSON.stringify(win));
      const { settings } = (await shellInvoke(app.page, 'bootstrap_bexo')).value;
      assert.deepEqual([settings.scale, settings.opacity], [2.2, 0.35]);
    } finally {
      await stopApp(app);
    }
  });
});

describe('a database file that is not a database', { timeout: bound(60000) }, () => {
  test('stops the start with the setup failure message', async () => {
    const home = makeHome();
    try {
      const { mkdirSync, writeFileSync } = await import('node:fs');
      mkdirSync(dataDir(home), { recursive: true });
      writeFileSync(path.join(dataDir(home), 'poddo.sqlite3'), 'this is not a database, just text that is long enough to be read as a header');
      await assert.rejects(startApp(home), /Failed to setup app: error encountered during setup hook: file is not a database/);
    } finally {
      removeHome(home);
    }
  });
});

describe('a .env that is a FIFO', { timeout: bound(120000) }, () => {
  let home;
  let app;

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('is passed over without waiting for a writer: the app starts', async () => {
    home = makeHome();
    mkdirSync(path.join(home, 'cwd'), { recursive: true });
    execFileSync('mkfifo', [path.join(home, 'cwd', '.env')]);
    app = await startApp(home);
    const boot = await shellInvoke(app.page, 'bootstrap_bexo');
    assert.ok(boot.ok, boot.error);
    assert.equal(boot.value.onboarding_needed, true);
  });
});
