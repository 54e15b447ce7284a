// The pet comes back by itself when the web engine's renderer is lost (a crash, the
// out-of-memory killer), tried as bad luck on a person's desktop would: the renderer process is
// killed while the pet idles, while a reply is on its way and during a backup import. While no
// page is drawn the window takes no click; the page returns with the shell's bridge, the window
// where it was and the store as the core left it. Lost three times within a minute, the app
// ends and says why.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  dataDir,
  desktopSuite,
  onboardedHome,
  openPanelByHand,
  pixelAt,
  realClick,
  runAppToEnd,
  screenRect,
  screenshot,
  shellInvoke,
  sql,
  waitFor,
  windowRect,
  windowTakesMouse,
} from './harness.mjs';
import { bound } from './bounds.mjs';
import { killRenderers, petBack } from './renderers.mjs';

const PET = '[data-testid="kivoro-pet"]';
const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';
const SCREEN = { width: 1280, height: 800 };
// A test build can hold the page back after a loss (here for longer than any test runs), so
// that the time without a page can be looked at; a second start brings it back at once.
const HELD_BACK = { KIVORO_TEST_RELOAD_DELAY_MS: '3600000' };

// A second start on the same data folder: it asks the running copy to show its window and ends.
async function secondStart(home) {
  const second = await runAppToEnd(home, { timeoutMs: 60000 });
  assert.equal(second.code, 0, second.output);
  assert.match(second.output, /its window was raised/);
}

// Share of the pixels in the pet's box that differ from the desktop's colour at `bare`.
function petCoverage(image, pet, bare) {
  const ground = pixelAt(image, bare.x, bare.y);
  let differ = 0;
  let all = 0;
  for (let y = Math.ceil(pet.top); y < pet.bottom; y += 3) {
    for (let x = Math.ceil(pet.left); x < pet.right; x += 3) {
      all += 1;
      const p = pixelAt(image, x, y);
      if (Math.abs(p[0] - ground[0]) + Math.abs(p[1] - ground[1]) + Math.abs(p[2] - ground[2]) > 24) differ += 1;
    }
  }
  return differ / all;
}

const store = (home) => path.join(dataDir(home), 'poddo.sqlite3');
const storedTurns = (home) => sql(store(home), 'SELECT id, role, content, emotion FROM messages ORDER BY id');

describe('the pet after its renderer is lost, on a desktop', { timeout: bound(900000) }, () => {
  const desk = desktopSuite({ behind: SCREEN, perTest: true });

  test('killed while idle: the pet comes back by itself where it was, with its bridge and its store', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const app = await desk.start(home);
    const place = await windowRect(app.page);
    const pet = await screenRect(app.page, PET);
    const bare = { x: SCREEN.width - 5, y: SCREEN.height - 5 };
    const turns = storedTurns(home);
    assert.ok(petCoverage(screenshot(), pet, bare) > 0.05, 'the pet is drawn at first');
    const killed = await killRenderers(app);
    await petBack(app, killed);
    assert.match(app.log(), /the page was lost: its renderer was killed \(exit code 9\)/);
    assert.deepEqual(await windowRect(app.page), place, 'the window keeps its place and size');
    await waitFor('the pet drawn again', () => petCoverage(screenshot(), pet, bare) > 0.05, 20000, 500);
    // The window takes the mouse over the pet again.
    await realClick(app, pet.x, pet.y);
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok, 'the bridge reaches the core');
    assert.deepEqual(storedTurns(home), turns, 'the store is untouched');
  });

  test('while the page is gone the window takes no click, and a second start brings the pet back', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const app = await desk.start(home, { env: HELD_BACK });
    const pet = await screenRect(app.page, PET);
    const bare = { x: SCREEN.width - 5, y: SCREEN.height - 5 };
    const killed = await killRenderers(app);
    await waitFor('the window to take no click', () => !windowTakesMouse(app.child.pid), 20000, 50);
    const before = desk.behind.presses();
    await realClick(app, pet.x, pet.y, { takes: false });
    await waitFor('the click at the window below', () => desk.behind.presses() > before, 10000);
    assert.ok(petCoverage(screenshot(), pet, bare) < 0.05, 'no pet is drawn');
    await secondStart(home);
    await petBack(app, killed);
    await realClick(app, pet.x, pet.y);
  });

  test('killed while a reply is on its way: the reply shows from the history, nothing is sent twice', async () => {
    let release = null;
    const seen = [];
    const server = http.createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        seen.push(body);
        release = () => {
          const reply = JSON.stringify({ reply: 'Jawaban model nomor 41.', emotion: 'happy', remember: false });
          response.setHeader('content-type', 'application/json');
          response.end(JSON.stringify({ output_text: reply }));
        };
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const env = { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` };
      const home = await onboardedHome({ env });
      desk.homes.push(home);
      const app = await desk.start(home, { env: { ...env, ...HELD_BACK } });
      const input = await app.page.$(QUICK_INPUT);
      await input.type('ceritakan sesuatu');
      await input.press('Enter');
      await waitFor('the request at the service', () => release !== null, 30000);

      const killed = await killRenderers(app);
      await waitFor('the window to take no click', () => !windowTakesMouse(app.child.pid), 20000, 50);
      // The reply arrives while no page is there to take it.
      release();
      await waitFor('the reply stored', () => storedTurns(home).some(([, role, content]) => role === 'assistant' && content === 'Jawaban model nomor 41.'), 20000);
      await secondStart(home);
      await petBack(app, killed);
      await openPanelByHand(app);
      await waitFor('the reply in the chat', () => app.page.evaluate(() => document.body.innerText.includes('Jawaban model nomor 41.')), 20000);
      assert.equal(seen.length, 1, 'the message went to the service once');
      const turns = storedTurns(home);
      assert.equal(turns.filter(([, role, content]) => role === 'user' && content === 'ceritakan sesuatu').length, 1, JSON.stringify(turns));
      assert.equal(turns.filter(([, role, content]) => role === 'assistant' && content === 'Jawaban model nomor 41.').length, 1);
    } finally {
      server.closeAllConnections();
      server.close();
    }
  });

  test('killed during a backup import: the store stays whole and the pet comes back', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    // A history long enough for the import to take a moment.
    const db = store(home);
    sql(db, `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
             INSERT INTO messages (role, content, emotion, created_at)
             SELECT CASE i % 2 WHEN 0 THEN 'user' ELSE 'assistant' END, 'pesan nomor ' || i || ' ' || printf('%.200c', 'x'), 'idle', '2026-01-01T00:00:00+00:00' FROM n`);
    const app = await desk.start(home);
    const exported = await shellInvoke(app.page, 'export_local_backup');
    assert.ok(exported.ok, exported.error);
    const before = storedTurns(home).map(([, role, content]) => [role, content]);
    await app.page.evaluate((text) => {
      window.__KIVORO_SHELL__.invoke('import_local_backup', { rawBackup: text }).catch(() => {});
    }, exported.value);
    const killed = await killRenderers(app);
    await petBack(app, killed);
    // The import's end is not told to anyone; it finishes or leaves the store as it was.
    await waitFor('the import done', async () => (await shellInvoke(app.page, 'bootstrap_bexo')).ok, 20000);
    assert.equal(sql(db, 'PRAGMA integrity_check')[0][0], 'ok');
    assert.deepEqual(storedTurns(home).map(([, role, content]) => [role, content]), before);
  });

  test('lost three times within a minute: the app ends and says why, with the log', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    let app = await desk.start(home);
    let killed = [];
    for (let i = 0; i < 2; i += 1) {
      killed = killed.concat(await killRenderers(app));
      await petBack(app, killed);
    }
    await killRenderers(app);
    const ended = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(10000)))]);
    assert.deepEqual(ended, { code: 1, signal: null }, app.log());
    const log = path.join(dataDir(home), 'renderer.log');
    assert.match(app.log(), /stopped and will close: its page ended 3 times within 60 seconds/);
    assert.ok(app.log().includes(`Log: ${log}`), app.log());
    assert.equal(readFileSync(log, 'utf8').trim().split('\n').length, 3);
    // The folder is free for the next start.
    app = await desk.start(home);
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
  });
});
