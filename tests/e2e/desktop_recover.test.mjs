// The pet comes back by itself when the web engine's renderer is lost (a crash, the
// out-of-memory killer), tried as bad luck on a person's desktop would: the renderer process is
// killed while the pet idles, while a reply is on its way and during a backup import. While no
// page is drawn the window takes no click; the page returns with the shell's bridge, the window
// where it was and the store as the core left it, as see-through as before, the pet at its
// screen point and the panel as it was. Each loss is counted once, with a debugging client
// attached as here; lost three times within a minute, the app ends and says why. The desktop
// below is black, so that anything the window draws where the desktop should show is seen.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  dataDir,
  desktopSuite,
  onboardedHome,
  animationsEnded,
  openPanelByHand,
  pixelAt,
  realClick,
  runAppToEnd,
  screenRect,
  screenshot,
  settledWindow,
  shellInvoke,
  sleep,
  sql,
  waitFor,
  windowRect,
  windowTakesMouse,
} from './harness.mjs';
import { bound } from './bounds.mjs';
import { killRenderers, petBack } from './renderers.mjs';

const PET = '[data-testid="kivoro-pet"]';
const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';
const PANEL = '[data-testid="kivoro-panel"]';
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

// The window's area in two screenshots, taken before a loss and after the page came back: of the
// points where the desktop showed before (the black of the window below, away from the boxes
// in `drawn`, grown by `margin`), the share that still shows it, and the share that is white.
function desktopShown(before, after, rect, drawn, margin = 24) {
  const inside = (x, y) => drawn.some((b) => x >= b.left - margin && x <= b.right + margin && y >= b.top - margin && y <= b.bottom + margin);
  const dark = (p) => p[0] + p[1] + p[2] < 40;
  let desktop = 0;
  let kept = 0;
  let white = 0;
  for (let y = rect.y + 1; y < rect.y + rect.height - 1; y += 3) {
    for (let x = rect.x + 1; x < rect.x + rect.width - 1; x += 3) {
      if (inside(x, y) || !dark(pixelAt(before, x, y))) continue;
      desktop += 1;
      const p = pixelAt(after, x, y);
      if (dark(p)) kept += 1;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) white += 1;
    }
  }
  return { desktop, kept: kept / Math.max(1, desktop), white: white / Math.max(1, desktop) };
}

// Waits until the window's area shows the desktop below again where it showed before the loss.
async function seeThroughAgain(before, rect, drawn) {
  let last = null;
  try {
    await waitFor('the desktop seen through the window again', () => {
      last = desktopShown(before, screenshot(), rect, drawn);
      return last.desktop > 1000 && last.kept > 0.9 && last.white < 0.01;
    }, 20000, 500);
  } catch (e) {
    e.message += `: ${JSON.stringify(last)}`;
    throw e;
  }
}

const near = (a, b, what) => {
  assert.ok(Math.abs(a.x - b.x) <= 3 && Math.abs(a.y - b.y) <= 3, `${what}: ${JSON.stringify(b)} where it was ${JSON.stringify(a)}`);
};

const store = (home) => path.join(dataDir(home), 'poddo.sqlite3');
const storedTurns = (home) => sql(store(home), 'SELECT id, role, content, emotion FROM messages ORDER BY id');

describe('the pet after its renderer is lost, on a desktop', { timeout: bound(900000) }, () => {
  const desk = desktopSuite({ behind: { ...SCREEN, dark: true }, perTest: true });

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

  test('killed while idle and compact: the window is as see-through as before, the pet at its screen point', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const app = await desk.start(home);
    const place = await windowRect(app.page);
    const pet = await screenRect(app.page, PET);
    const before = screenshot();
    const killed = await killRenderers(app);
    await petBack(app, killed);
    assert.deepEqual(await windowRect(app.page), place, 'the window keeps its place and size');
    near(pet, await screenRect(app.page, PET), 'the pet');
    assert.equal(await app.page.$(PANEL), null, 'the panel stays closed');
    await seeThroughAgain(before, place, [pet]);
    // And it stays so with the panel opened and closed again.
    await openPanelByHand(app);
    await app.page.click('[data-testid="kivoro-panel-close"]');
    await waitFor('the panel closed', async () => (await app.page.$(PANEL)) === null, 15000);
    await settledWindow(app.page);
    near(pet, await screenRect(app.page, PET), 'the pet after the panel');
    await seeThroughAgain(before, await windowRect(app.page), [pet]);
  });

  test('killed with the panel open: it comes back open, see-through, the pet at its screen point', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const app = await desk.start(home);
    await openPanelByHand(app);
    const place = await windowRect(app.page);
    const pet = await screenRect(app.page, PET);
    const panel = await screenRect(app.page, PANEL);
    const before = screenshot();
    const killed = await killRenderers(app);
    await petBack(app, killed);
    await app.page.waitForSelector(PANEL, { timeout: bound(15000) });
    await settledWindow(app.page);
    await animationsEnded(app.page, PANEL);
    near(pet, await screenRect(app.page, PET), 'the pet');
    const now = await windowRect(app.page);
    assert.deepEqual([now.width, now.height], [place.width, place.height], 'the open panel\'s window keeps its size');
    await seeThroughAgain(before, now, [pet, panel, await screenRect(app.page, PANEL)]);
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok, 'the bridge reaches the core');
  });

  test('lost seven times 31 s apart with a debugging client attached: each loss is counted once; three within seconds still end the app', { timeout: bound(150000) }, async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    let app = await desk.start(home);
    let killed = [];
    let last = 0;
    for (let i = 0; i < 7; i += 1) {
      if (i > 0) await sleep(Math.max(0, last + 31000 - Date.now()));
      last = Date.now();
      killed = killed.concat(await killRenderers(app));
      const coming = petBack(app, killed);
      coming.catch(() => {});
      const ended = await Promise.race([coming.then(() => null), app.exited]);
      assert.equal(ended, null, `the app ended after loss ${i + 1}:\n${app.log()}`);
      // Past the moment a loss that did not happen used to be counted.
      await sleep(1000);
      assert.equal(app.child.exitCode, null, `the app ended after loss ${i + 1}:\n${app.log()}`);
    }
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok, 'the bridge reaches the core');
    const log = path.join(dataDir(home), 'renderer.log');
    const lines = readFileSync(log, 'utf8').trim().split('\n');
    assert.equal(lines.length, 7, lines.join('\n'));
    assert.ok(lines.every((line) => /its renderer was killed \(exit code 9\)$/.test(line)), lines.join('\n'));

    // Three real losses within a few seconds: the app ends with its message.
    await desk.stop();
    app = await desk.start(home);
    killed = [];
    const first = Date.now();
    for (let i = 0; i < 2; i += 1) {
      killed = killed.concat(await killRenderers(app));
      await petBack(app, killed);
    }
    await killRenderers(app);
    const within = Date.now() - first;
    const ended = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(10000)))]);
    assert.deepEqual(ended, { code: 1, signal: null }, app.log());
    assert.match(app.log(), /stopped and will close: its page ended 3 times within 60 seconds/);
    assert.ok(within < 60000, `the three losses took ${within} ms`);
    assert.equal(readFileSync(log, 'utf8').trim().split('\n').length, 10);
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
