// The pet and its panel as a person meets them: a desktop with a window manager and a
// compositor, a plain window behind the pet, the real pointer and keyboard, and the screen read
// back as pixels. What happened is checked through the page and the store.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  countPresses,
  dataDir,
  desktopSuite,
  framesDrawn,
  hideContentOf,
  openPanelByHand,
  pixelAt,
  presses,
  realClick,
  screenRect,
  screenshot,
  settledBox,
  settledWindow,
  sql,
  waitFor,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PANEL = '[data-testid="kivoro-panel"]';
const PET = '[data-testid="kivoro-pet"]';
const OVERLAY = '[data-testid="kivoro-panel-overlay"]';

// Cards of several lines, so a card laid out late is much taller than a one-line guess.
const LONG = 'A longer answer that wraps over a few lines of the thread, so that its card is taller than one line would be.';

const exists = (page, selector) => page.$(selector).then((el) => el !== null);

// How the newest card sits in the thread: both rectangles in the page.
const threadView = (page) =>
  page.evaluate(() => {
    const list = document.querySelector('[data-testid="kivoro-thread"]').getBoundingClientRect();
    const cards = document.querySelectorAll('[data-testid="kivoro-message"]');
    const last = cards[cards.length - 1].getBoundingClientRect();
    return { count: cards.length, listTop: list.top, listBottom: list.bottom, listHeight: list.height, lastTop: last.top, lastBottom: last.bottom };
  });
const newestWhole = (v) => v.lastTop >= v.listTop - 0.5 && v.lastBottom <= v.listBottom + 0.5;

describe('the panel on a desktop, with the real pointer', { timeout: bound(420000) }, () => {
  let db;
  // A plain window under the whole pet, for clicks that pass through it; a thread of long cards.
  const desk = desktopSuite({
    behind: { width: 1280, height: 780 },
    seed: (home) => {
      db = path.join(dataDir(home), 'poddo.sqlite3');
      const at = new Date(Date.now() - 60_000).toISOString();
      for (let i = 0; i < 6; i += 1) {
        sql(db, 'INSERT INTO messages (role, content, emotion, created_at) VALUES (?, ?, ?, ?)', [i % 2 ? 'assistant' : 'user', `${i + 1}. ${LONG}`, 'happy', at]);
      }
    },
  });

  // The panel's entry animation ends before anything is measured on screen.
  const openPanel = () => openPanelByHand(desk.app);
  const click = async (selector) => {
    const r = await screenRect(desk.app.page, selector);
    await realClick(desk.app, r.x, r.y);
  };

  test('in the compact window a click beside the pet reaches the window behind', async () => {
    const { page } = desk.app;
    await countPresses(page);
    const win = await settledWindow(page);
    const pet = await screenRect(page, PET);
    const before = desk.behind.presses();
    // Inside the window, above the pet's hit area.
    await realClick(desk.app, win.x + 6, Math.min(pet.top - 20, win.y + 6), { takes: false });
    await waitFor('the press on the window behind', () => desk.behind.presses() > before, 10000);
    assert.equal(await presses(page), 0);
  });

  test('a real double-click on the pet opens the panel, which takes every click', async () => {
    await openPanel();
    const { page } = desk.app;
    const win = await settledWindow(page);
    assert.ok(win.width >= 640 && win.height >= 560, `window ${JSON.stringify(win)}`);
    // The panel's far corner, well outside the compact window's old size, belongs to it now.
    const before = desk.behind.presses();
    await countPresses(page);
    const thread = await screenRect(page, '[data-testid="kivoro-thread"]');
    await realClick(desk.app, thread.right - 12, thread.bottom - 12);
    await waitFor('the press in the page', async () => (await presses(page)) === 1, 10000);
    assert.equal(desk.behind.presses(), before);
  });

  test('the thread gets its room and shows the newest message whole', async () => {
    const { page } = desk.app;
    const view = await waitFor('the thread at its end', async () => {
      const v = await threadView(page);
      return newestWhole(v) ? v : null;
    }, 10000).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await threadView(page))}`);
    });
    assert.ok(view.listHeight >= 220, `thread area ${view.listHeight} px`);
  });

  test('a real click in the composer, real typing and Send post the message', async () => {
    const { page } = desk.app;
    await click('[data-testid="kivoro-composer-input"]');
    await waitFor('the composer focused', () => page.evaluate(() => document.activeElement?.dataset.testid === 'kivoro-composer-input'), 5000);
    xdotool('type', '--delay', 30, 'hello from the desk');
    await waitFor('the typed text', async () => (await page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.value)) === 'hello from the desk', 10000);
    await click('[data-testid="kivoro-send"]');
    await waitFor('the message and its reply stored', () => sql(db, 'SELECT COUNT(*) FROM messages')[0][0] >= 9, 20000);
    const [[content]] = sql(db, "SELECT content FROM messages WHERE role = 'user' ORDER BY id DESC LIMIT 1");
    assert.equal(content, 'hello from the desk');
    // Eight messages and more: the newest, the pet's reply, is whole in view.
    const view = await waitFor('the reply whole in view', async () => {
      const v = await threadView(page);
      return v.count >= 9 && newestWhole(v) && !(await exists(page, '[data-testid="kivoro-thinking"]')) ? v : null;
    }, 20000).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await threadView(page))}`);
    });
    assert.ok(view.count >= 9);
  });

  test('Play and Feed do what they say', async () => {
    const { page } = desk.app;
    await waitFor('the actions enabled', () => exists(page, '[data-testid="kivoro-action-play"]:not([disabled])'), 15000);
    await click('[data-testid="kivoro-action-play"]');
    await waitFor('the play in the store', () => {
      const rows = sql(db, "SELECT window_count FROM action_rate_limits WHERE action = 'play'");
      return rows.length > 0 && rows[0][0] >= 1;
    }, 15000);
    await waitFor('the actions enabled again', () => exists(page, '[data-testid="kivoro-action-feed"]:not([disabled])'), 15000);
    await click('[data-testid="kivoro-action-feed"]');
    await waitFor('the meal in the store', () => sql(db, "SELECT activity_state FROM bexo_profile WHERE id = 1")[0][0] === 'feeding', 15000);
  });

  // Each full-panel view: how it is opened, what it shows, how it closes.
  const OVERLAYS = [
    { name: 'settings', open: '[data-testid="kivoro-open-settings"]', shows: '[data-testid="kivoro-settings"]', close: '[data-testid="kivoro-settings-done"]' },
    { name: 'mini games (header)', open: '[data-testid="kivoro-open-games"]', shows: '[data-testid="kivoro-mini-games"]', close: '[data-testid="kivoro-games-close"]' },
    { name: 'mini games (Games)', open: '[data-testid="kivoro-action-games"]', shows: '[data-testid="kivoro-mini-games"]', close: '[data-testid="kivoro-games-close"]' },
    { name: 'leaderboard', open: '[data-testid="kivoro-open-leaderboard"]', shows: '[data-testid="kivoro-leaderboard"]', close: '[data-testid="kivoro-leaderboard-close"]' },
  ];

  test('the social button, without a cloud account, says why it does not open', async () => {
    const { page } = desk.app;
    await click('[data-testid="kivoro-open-social"]');
    await waitFor('the notice', async () => {
      const text = await page.$eval('[data-testid="kivoro-panel-notice"]', (el) => el.textContent).catch(() => '');
      return text === 'Cloud is not enabled yet, so social features are unavailable.';
    }, 10000);
    assert.equal(await exists(page, OVERLAY), false);
  });

  for (const o of OVERLAYS) {
    test(`${o.name}: opened and closed by real clicks, and the panel does not show through`, async () => {
      const { page } = desk.app;
      // Where the Feed button lies, seen before the view opens.
      const feed = await screenRect(page, '[data-testid="kivoro-action-feed"]');
      await click(o.open);
      await page.waitForSelector(o.shows, { timeout: bound(10000) });
      // The view's own words and controls are hidden: what remains on screen is its background.
      const show = await hideContentOf(page, OVERLAY);
      // Frames reach the screen late on a loaded machine: the screen is read until it shows the
      // view's background, or the time-out ends the wait.
      const base = await page.$eval(OVERLAY, (el) => getComputedStyle(el).backgroundColor);
      let shot = null;
      let spread = [];
      const opaque = await waitFor('the view opaque over the Feed button', () => {
        shot = screenshot();
        const seen = [];
        for (let y = Math.ceil(feed.top) + 1; y < feed.bottom - 1; y += 2) {
          for (let x = Math.ceil(feed.left) + 1; x < feed.right - 1; x += 2) seen.push(pixelAt(shot, x, y));
        }
        spread = [0, 1, 2].map((c) => Math.max(...seen.map((p) => p[c])) - Math.min(...seen.map((p) => p[c])));
        return Math.max(...spread) <= 12;
      }, 15000, 250).catch(() => false);
      await show();
      if (!opaque) {
        const kept = path.join(os.tmpdir(), `kivoro-desktop-${o.name.replace(/\W+/g, '-')}.png`);
        writeFileSync(kept, shot.png);
        // Closed anyway, so the next case starts from the panel.
        await page.click(o.close).catch(() => {});
        assert.fail(`the Feed button shows through the ${o.name} view (${base}): channel spread ${spread}; screen in ${kept}`);
      }
      await framesDrawn(page);
      await click(o.close);
      await page.waitForSelector(o.shows, { hidden: true, timeout: bound(10000) });
      assert.equal(await exists(page, OVERLAY), false);
    });
  }

  test('closed and opened again by real clicks, the thread shows the newest message whole', async () => {
    const { page } = desk.app;
    await click('[data-testid="kivoro-panel-close"]');
    await page.waitForSelector(PANEL, { hidden: true, timeout: bound(10000) });
    await settledWindow(page);
    await settledBox(page, PET);
    await openPanel();
    await waitFor('the thread at its end', async () => newestWhole(await threadView(page)), 10000).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await threadView(page))}`);
    });
  });

  test('after a restart the panel still takes real clicks', async () => {
    await desk.stop();
    await desk.start(desk.home);
    await openPanel();
    await click('[data-testid="kivoro-composer-input"]');
    await waitFor('the composer focused', () => desk.app.page.evaluate(() => document.activeElement?.dataset.testid === 'kivoro-composer-input'), 5000);
    xdotool('type', '--delay', 30, 'again');
    await waitFor('the typed text', async () => (await desk.app.page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.value)) === 'again', 10000);
  });
});
