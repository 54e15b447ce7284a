// Quitting from the keyboard, as a person does on a desktop: Ctrl+Q in the pet's window ends
// the app cleanly, without waiting for a reply still on its way, and the next start takes the
// data folder again; also after a click on the panel's header, the handle that moves the window.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, desktopSuite, openPanelByHand, pointTo, realClick, screenRect, settledWindow, shellInvoke, sleep, sql, startApp, waitFor, windowRect, xdotool } from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';

describe('quitting with Ctrl+Q on a desktop', { timeout: bound(180000) }, () => {
  const desk = desktopSuite();

  test('ends the app with status 0, and a new start opens the same store', async () => {
    const pet = await screenRect(desk.app.page, PET);
    // A click on the pet gives its window the keyboard.
    await realClick(desk.app, pet.x, pet.y);
    await waitFor('the window focused', () => desk.app.page.evaluate(() => document.hasFocus()), 10000);
    xdotool('key', 'ctrl+q');
    const ended = await Promise.race([desk.app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(10000)))]);
    assert.deepEqual(ended, { code: 0, signal: null }, desk.app.log());
    assert.equal(sql(path.join(dataDir(desk.home), 'poddo.sqlite3'), 'PRAGMA integrity_check')[0][0], 'ok');

    desk.app = await startApp(desk.home);
    await desk.app.page.waitForSelector(`${PET} svg`);
    assert.ok((await shellInvoke(desk.app.page, 'bootstrap_bexo')).ok);
  });
});

describe('quitting with Ctrl+Q while a chat reply never comes', { timeout: bound(180000) }, () => {
  let server;
  const waiting = [];

  before(async () => {
    // A model service that takes the request and never answers.
    server = http.createServer((request) => {
      waiting.push(request);
      request.resume();
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  });
  const desk = desktopSuite({ env: () => ({ OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` }) });

  after(async () => {
    server?.closeAllConnections();
    server?.close();
  });

  test('does not wait for the reply: status 0 soon, the user turn kept', async () => {
    const pet = await screenRect(desk.app.page, PET);
    await realClick(desk.app, pet.x, pet.y);
    await waitFor('the window focused', () => desk.app.page.evaluate(() => document.hasFocus()), 10000);
    await desk.app.page.evaluate(() => {
      window.__KIVORO_SHELL__.invoke('send_chat_message', { message: 'masih di sana?' }).catch(() => {});
    });
    await waitFor('the request at the service', () => waiting.length > 0, 20000);
    xdotool('key', 'ctrl+q');
    // Well inside the request's own 45 s time-out.
    const ended = await Promise.race([desk.app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(5000)))]);
    assert.deepEqual(ended, { code: 0, signal: null }, desk.app.log());
    const rows = sql(path.join(dataDir(desk.home), 'poddo.sqlite3'), 'SELECT role, content FROM messages ORDER BY id');
    assert.deepEqual(rows.at(-1), ['user', 'masih di sana?'], JSON.stringify(rows));
  });
});

describe('quitting with Ctrl+Q after a click on the panel\'s header', { timeout: bound(180000) }, () => {
  const desk = desktopSuite();

  test('the header drags the window; after a click on it Ctrl+Q ends the app and stores where the window is', async () => {
    const { app } = desk;
    const { page } = app;
    await openPanelByHand(app);
    // The header's tagline: no control under it.
    const handle = '[data-testid="kivoro-panel-header"] p';
    const win0 = await windowRect(page);
    const from = await screenRect(page, handle);
    await pointTo(app, from.x, from.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 10; i += 1) {
      xdotool('mousemove', from.x + 6 * i, from.y + 4 * i);
      await sleep(40);
    }
    xdotool('mouseup', 1);
    const win1 = await settledWindow(page);
    // The move starts once the hand is past the drag threshold: the window follows from there.
    const moved = { dx: win1.x - win0.x, dy: win1.y - win0.y };
    assert.ok(moved.dx >= 48 && moved.dx <= 60 && moved.dy >= 32 && moved.dy <= 40, `the window moved by ${JSON.stringify(moved)}`);

    await page.evaluate(() => {
      window.__kivoroReleases = 0;
      window.addEventListener('pointerup', () => (window.__kivoroReleases += 1), true);
    });
    const at = await screenRect(page, handle);
    await realClick(app, at.x, at.y);
    await waitFor('the page to see the release', () => page.evaluate(() => window.__kivoroReleases === 1), 10000);
    // Time for a window manager to take the keyboard, had a move been asked for.
    await sleep(500);
    assert.deepEqual(await windowRect(page), win1);
    xdotool('key', 'ctrl+q');
    const ended = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(10000)))]);
    assert.deepEqual(ended, { code: 0, signal: null }, app.log());
    const [[x, y, width, height]] = sql(path.join(dataDir(desk.home), 'poddo.sqlite3'), 'SELECT position_x, position_y, width, height FROM settings');
    assert.deepEqual({ x, y, width, height }, win1);
  });
});
