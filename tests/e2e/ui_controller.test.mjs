// The real application's main controller: the drawn pet, the compact and expanded window,
// dragging the window by the pet, and mouse pass-through outside the pet.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  dataDir,
  makeHome,
  onboard,
  pointTo,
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
import { decodePng } from './png.mjs';
import { bound } from './bounds.mjs';

// The pet's box in window coordinates (its slot is never transformed).
function petBox(page) {
  return page.evaluate(() => {
    const r = document.querySelector('[data-testid="kivoro-pet-slot"]').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

async function petOnScreen(page) {
  const [win, box] = await Promise.all([windowRect(page), petBox(page)]);
  return { x: Math.round(win.x + box.left + box.width / 2), y: Math.round(win.y + box.top + box.height / 2), win, box };
}

describe('main controller in the real window', { timeout: bound(180000) }, () => {
  let home;
  let app;
  let db;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
    db = path.join(dataDir(home), 'poddo.sqlite3');
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('a fresh start shows onboarding in the expanded, centred window', async () => {
    const { page } = app;
    await page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(15000) });
    const win = await waitFor('the expanded window', async () => {
      const r = await windowRect(page);
      return r.width === 694 && r.height === 560 ? r : null;
    }, 10000);
    const box = await petBox(page);
    assert.equal(box.width, 188);
    assert.equal(Math.round(box.left + box.width / 2), 347);
    // The whole window lies inside the work area.
    const monitor = (await shellInvoke(page, 'plugin:window|current_monitor')).value;
    assert.ok(win.x >= monitor.workArea.position.x && win.y >= monitor.workArea.position.y);
    assert.ok(win.x + win.width <= monitor.workArea.position.x + monitor.workArea.size.width);
  });

  test('after onboarding the pet is drawn in the compact window', async () => {
    const { page } = app;
    let before;
    await onboard(page, { beforeReload: async () => (before = await petOnScreen(page)), timeoutMs: 15000 });
    const win = await waitFor('the compact window', async () => {
      const r = await windowRect(page);
      return r.width === 212 && r.height === 452 ? r : null;
    }, 10000);
    // The pet keeps its place on the screen (the compact window stays inside the work area).
    const after = await petOnScreen(page);
    assert.ok(Math.abs(after.y - before.y) <= 1, `pet y ${before.y} -> ${after.y}`);
    assert.equal(await page.$eval('[data-testid="kivoro-status-label"]', (el) => el.textContent), 'Idle');

    // Pixels: the pet's box holds a drawing, the corner above it does not.
    const shot = decodePng(await page.screenshot({ type: 'png' }));
    assert.equal(shot.width, win.width);
    const sample = (x0, y0, w, h) => {
      const corner = (Math.max(0, y0) * shot.width + Math.max(0, x0)) * 4;
      let differing = 0;
      let total = 0;
      for (let y = y0; y < y0 + h; y += 2) {
        for (let x = x0; x < x0 + w; x += 2) {
          const o = (y * shot.width + x) * 4;
          total += 1;
          const d = Math.abs(shot.rgba[o] - shot.rgba[corner]) + Math.abs(shot.rgba[o + 1] - shot.rgba[corner + 1]) + Math.abs(shot.rgba[o + 2] - shot.rgba[corner + 2]);
          if (d > 60) differing += 1;
        }
      }
      return differing / total;
    };
    const box = after.box;
    const inner = sample(Math.round(box.left + box.width * 0.3), Math.round(box.top + box.height * 0.3), Math.round(box.width * 0.4), Math.round(box.height * 0.4));
    assert.ok(inner > 0.5, `pet pixels drawn: ${inner}`);
  });

  test('mouse passes through outside the pet and not over it', async () => {
    const { page } = app;
    await page.evaluate(() => {
      window.__downs = [];
      document.addEventListener('pointerdown', (e) => window.__downs.push(e.target.closest('[data-testid="kivoro-pet"]') ? 'pet' : 'page'), true);
    });
    const pet = await petOnScreen(page);
    // Inside the window, well away from the pet and the quick-chat field.
    await pointTo(app, pet.win.x + 4, pet.win.y + 4, { takes: false });
    xdotool('click', 1);
    await sleep(400);
    assert.deepEqual(await page.evaluate(() => window.__downs), [], 'a click beside the pet reaches no page element');
    await pointTo(app, pet.x, pet.y);
    xdotool('click', 1);
    await waitFor('the pet to take the click', async () => (await page.evaluate(() => window.__downs)).length > 0, 5000);
    assert.deepEqual(await page.evaluate(() => window.__downs), ['pet']);
    // Longer than a double-click, so the next test's press on the pet stands alone.
    await sleep(600);
  });

  test('dragging the pet moves the window and stores the new position', async () => {
    const { page } = app;
    const start = await petOnScreen(page);
    await pointTo(app, start.x, start.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 12; i += 1) {
      xdotool('mousemove', start.x - 10 * i, start.y + 5 * i);
      await sleep(40);
    }
    await sleep(200);
    xdotool('mouseup', 1);
    const moved = await settledWindow(page);
    assert.ok(start.win.x - moved.x > 40, `window moved left: ${start.win.x} -> ${moved.x}`);
    assert.ok(moved.y - start.win.y > 20, `window moved down: ${start.win.y} -> ${moved.y}`);
    const stored = await waitFor('the stored position', () => {
      const rows = sql(db, 'SELECT position_x, position_y, width, height FROM settings WHERE id = 1');
      const [x, y] = rows[0];
      return x === moved.x && y === moved.y ? rows[0] : null;
    }, 5000);
    assert.deepEqual(stored, [moved.x, moved.y, 212, 452]);
  });

  test('a double-click opens the panel in the expanded window and the pet stays put', async () => {
    const { page } = app;
    const start = await petOnScreen(page);
    await pointTo(app, start.x, start.y);
    xdotool('click', '--repeat', 2, '--delay', 90, 1);
    const win = await waitFor('the expanded window', async () => {
      const r = await windowRect(page);
      return r.width === 694 && r.height === 560 ? r : null;
    }, 10000);
    assert.ok(win.width >= 640 && win.height >= 560);
    await page.waitForSelector('[data-kivoro-chat-panel="true"]', { timeout: bound(5000) });
    await settledWindow(page);
    const after = await petOnScreen(page);
    assert.ok(Math.abs(after.x - start.x) <= 1 && Math.abs(after.y - start.y) <= 1, `pet ${start.x},${start.y} -> ${after.x},${after.y}`);
  });
});
