// Quitting from the keyboard, as a person does on a desktop: Ctrl+Q in the pet's window ends
// the app cleanly, without waiting for a reply still on its way, and the next start takes the
// data folder again.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, desktopSuite, realClick, screenRect, shellInvoke, sql, startApp, waitFor, xdotool } from './harness.mjs';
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
