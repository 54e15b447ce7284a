// A logout, `kill` or Ctrl+C in a terminal: SIGTERM, SIGINT and SIGHUP end the app the way Ctrl+Q
// does. The window's place is saved, a chat reply that never comes is not waited for (its user
// turn stays stored), nor is a computer action's program for longer than a moment; the data
// folder is given up and the next start takes it.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, removeHome, settledWindow, shellInvoke, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

// Resolves the app's {code, signal}, or null when it is still running after `ms`.
const endedWithin = (app, ms) => Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(ms)))]);

const store = (home) => path.join(dataDir(home), 'poddo.sqlite3');

async function startPet(home, env = {}) {
  const app = await startApp(home, { env });
  await onboard(app.page, { timeoutMs: 30000 });
  await settledWindow(app.page);
  return app;
}

// The next start holds the data folder and answers.
async function nextStartTakesTheFolder(home) {
  const next = await startApp(home);
  try {
    assert.ok((await shellInvoke(next.page, 'bootstrap_bexo')).ok);
  } finally {
    await stopApp(next);
  }
}

describe('quit signals', { timeout: bound(300000) }, () => {
  const homes = [];
  after(() => homes.forEach(removeHome));

  test('SIGTERM while idle saves the window where it is, ends with status 0 and frees the folder', async () => {
    const home = makeHome();
    homes.push(home);
    const app = await startPet(home);
    try {
      const moved = await shellInvoke(app.page, 'plugin:window|set_position', { x: 310, y: 170 });
      assert.ok(moved.ok, moved.error);
      await waitFor('the window at its new place', async () => {
        const p = await shellInvoke(app.page, 'plugin:window|outer_position');
        return p.ok && p.value.x === 310 && p.value.y === 170;
      }, 5000);
      app.browser.disconnect();
      app.child.kill('SIGTERM');
      assert.deepEqual(await endedWithin(app, 5000), { code: 0, signal: null }, app.log());
    } finally {
      await stopApp(app);
    }
    assert.match(app.log(), /signal 15 received: quitting/);
    assert.deepEqual(sql(store(home), 'SELECT position_x, position_y FROM settings'), [[310, 170]]);
    assert.equal(sql(store(home), 'PRAGMA integrity_check')[0][0], 'ok');
    assert.ok(!existsSync(path.join(dataDir(home), 'kivoro.lock')), 'the lock is released');
    await nextStartTakesTheFolder(home);
  });

  test('SIGINT and SIGHUP end it the same way', async () => {
    for (const signal of ['SIGINT', 'SIGHUP']) {
      const home = makeHome();
      homes.push(home);
      const app = await startApp(home);
      try {
        app.browser.disconnect();
        app.child.kill(signal);
        assert.deepEqual(await endedWithin(app, 5000), { code: 0, signal: null }, `${signal}\n${app.log()}`);
      } finally {
        await stopApp(app);
      }
      assert.ok(!existsSync(path.join(dataDir(home), 'kivoro.lock')), `${signal}: the lock is released`);
    }
  });

  test('SIGTERM while a reply never comes: no wait for it, the user turn kept, no reply stored', async () => {
    // A model service that takes the request and never answers.
    const waiting = [];
    const server = http.createServer((request) => {
      waiting.push(request);
      request.resume();
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const home = makeHome();
    homes.push(home);
    const app = await startPet(home, { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` });
    try {
      await app.page.evaluate(() => {
        window.__KIVORO_SHELL__.invoke('send_chat_message', { message: 'kamu di sana?' }).catch(() => {});
      });
      await waitFor('the request at the service', () => waiting.length > 0, 20000);
      app.browser.disconnect();
      app.child.kill('SIGTERM');
      assert.deepEqual(await endedWithin(app, 5000), { code: 0, signal: null }, app.log());
    } finally {
      await stopApp(app);
      server.closeAllConnections();
      server.close();
    }
    const rows = sql(store(home), 'SELECT role, content FROM messages ORDER BY id');
    assert.deepEqual(rows.at(-1), ['user', 'kamu di sana?'], JSON.stringify(rows));
    await nextStartTakesTheFolder(home);
  });

  test('SIGTERM while a computer action waits on its program: the app ends soon all the same', async () => {
    const home = makeHome();
    homes.push(home);
    // A music player control that never ends by itself (the action's own time-out is 18 s).
    const bin = path.join(home, 'bin');
    mkdirSync(bin);
    const started = path.join(bin, 'started');
    writeFileSync(path.join(bin, 'playerctl'), `#!/bin/sh\ntouch '${started}'\nexec sleep 30\n`);
    chmodSync(path.join(bin, 'playerctl'), 0o755);
    const app = await startPet(home, { PATH: `${bin}:${process.env.PATH}` });
    try {
      await app.page.evaluate(() => {
        window.__KIVORO_SHELL__.invoke('send_chat_message', { message: 'spotify pause' }).catch(() => {});
      });
      await waitFor('the player control running', () => existsSync(started), 20000);
      app.browser.disconnect();
      app.child.kill('SIGTERM');
      assert.deepEqual(await endedWithin(app, 5000), { code: 0, signal: null }, app.log());
    } finally {
      await stopApp(app);
    }
    assert.match(app.log(), /tasks still running 2000 ms after the quit: ending without them/);
    assert.ok(!existsSync(path.join(dataDir(home), 'kivoro.lock')), 'the lock is released');
    assert.equal(sql(store(home), 'PRAGMA integrity_check')[0][0], 'ok');
    assert.deepEqual(sql(store(home), 'SELECT role, content FROM messages ORDER BY id').at(-1), ['user', 'spotify pause']);
    await nextStartTakesTheFolder(home);
  });
});
