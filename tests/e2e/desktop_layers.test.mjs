// What lies over what, as a person sees it on a desktop with the real pointer and keys: the views
// over the panel and the onboarding card hide what is under them to the last pixel, Settings fits
// its width in both languages, the notice line leaves the control just used uncovered, and a
// bubble below the pet leaves its status label in view. The screen is read back as pixels.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import {
  animationsEnded,
  dataDir,
  desktopSuite,
  hideContentOf,
  makeHome,
  openPanelByHand,
  pixelAt,
  pointTo,
  realClick,
  screenRect,
  screenshot,
  settledBox,
  settledWindow,
  sleep,
  sql,
  waitFor,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';
const PANEL = '[data-testid="kivoro-panel"]';
const OVERLAY = '[data-testid="kivoro-panel-overlay"]';
const NOTICE = '[data-testid="kivoro-panel-notice"]';
const LANGUAGE = '[data-testid="kivoro-settings-language"]';
const SETTINGS = '[data-testid="kivoro-settings"]';

const LONG = 'Please wait about 1 minute. A long answer that wraps over several lines of the thread, so the text fills the panel.';

const intersects = (a, b) => Math.min(a.right, b.right) > Math.max(a.left, b.left) && Math.min(a.bottom, b.bottom) > Math.max(a.top, b.top);

// The layer's background as [r, g, b], read from its computed style.
const backgroundOf = (page, selector) =>
  page.$eval(selector, (el) => getComputedStyle(el).backgroundColor.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number));

// Reads the screen until every pixel of `rects` is the layer's background (within one level per
// channel, the compositor's rounding), or the time-out ends the wait. Resolves null, or what was
// seen: the worst pixel and the screen's file.
async function differingPixels(rects, background, name) {
  let shot = null;
  let worst = null;
  const clean = await waitFor(`the pixels under ${name}`, () => {
    shot = screenshot();
    worst = null;
    for (const r of rects) {
      for (let y = Math.ceil(r.top); y < Math.floor(r.bottom); y += 1) {
        for (let x = Math.ceil(r.left); x < Math.floor(r.right); x += 1) {
          const p = pixelAt(shot, x, y);
          const d = Math.max(...p.map((c, i) => Math.abs(c - background[i])));
          if (d > 1 && (!worst || d > worst.d)) worst = { x, y, p, d };
        }
      }
    }
    return worst === null;
  }, 15000, 250).catch(() => false);
  if (clean) return null;
  const kept = path.join(os.tmpdir(), `kivoro-layers-${name.replace(/\W+/g, '-')}.png`);
  writeFileSync(kept, shot.png);
  return { ...worst, background, kept };
}

describe('the views over the panel, with the real pointer and keys', { timeout: bound(420000) }, () => {
  const desk = desktopSuite({
    seed: (home) => {
      const db = path.join(dataDir(home), 'poddo.sqlite3');
      const at = new Date(Date.now() - 60_000).toISOString();
      for (let i = 0; i < 10; i += 1) {
        sql(db, 'INSERT INTO messages (role, content, emotion, created_at) VALUES (?, ?, ?, ?)', [i % 2 ? 'assistant' : 'user', `${i + 1}. ${LONG}`, 'happy', at]);
      }
    },
  });
  const click = async (selector) => {
    const r = await screenRect(desk.app.page, selector);
    await realClick(desk.app, r.x, r.y);
  };

  before(() => openPanelByHand(desk.app));

  const VIEWS = [
    { name: 'settings', open: '[data-testid="kivoro-open-settings"]', shows: SETTINGS, close: '[data-testid="kivoro-settings-done"]' },
    { name: 'mini games', open: '[data-testid="kivoro-open-games"]', shows: '[data-testid="kivoro-mini-games"]', close: '[data-testid="kivoro-games-close"]' },
    { name: 'leaderboard', open: '[data-testid="kivoro-open-leaderboard"]', shows: '[data-testid="kivoro-leaderboard"]', close: '[data-testid="kivoro-leaderboard-close"]' },
  ];

  for (const v of VIEWS) {
    test(`${v.name}: no pixel of the chat's text under it differs from its background`, async () => {
      const { page } = desk.app;
      await click(v.open);
      await page.waitForSelector(v.shows, { timeout: bound(10000) });
      // The text of the messages the view covers, a few pixels inside the view's rounded frame.
      const frame = await screenRect(page, OVERLAY);
      const texts = await page.$$eval('[data-testid="kivoro-message-text"]', (els) => els.map((el) => ({ ...el.getBoundingClientRect().toJSON(), scale: window.devicePixelRatio || 1 })));
      const win = await settledWindow(page);
      const inside = texts
        .map((r) => ({ left: win.x + r.left * r.scale, right: win.x + r.right * r.scale, top: win.y + r.top * r.scale, bottom: win.y + r.bottom * r.scale }))
        .map((r) => ({ left: Math.max(r.left, frame.left + 16), right: Math.min(r.right, frame.right - 16), top: Math.max(r.top, frame.top + 16), bottom: Math.min(r.bottom, frame.bottom - 16) }))
        .filter((r) => r.right > r.left && r.bottom > r.top);
      assert.ok(inside.length > 0, 'no chat text under the view');
      const show = await hideContentOf(page, OVERLAY);
      const seen = await differingPixels(inside, await backgroundOf(page, OVERLAY), v.name);
      await show();
      await click(v.close);
      await page.waitForSelector(v.shows, { hidden: true, timeout: bound(10000) });
      assert.equal(seen, null, `the chat reads through the ${v.name} view: ${JSON.stringify(seen)}`);
    });
  }

  test("a round of quick math won by hand: the verdict leaves the game's message line and the answer field in view", async () => {
    const { page } = desk.app;
    await click('[data-testid="kivoro-open-games"]');
    await page.waitForSelector('[data-testid="kivoro-mini-games"]', { timeout: bound(10000) });
    await click('[data-testid="kivoro-game-quick_math"]');
    await waitFor('Start enabled', () => page.$('[data-testid="kivoro-games-start"]:not([disabled])').then((el) => el !== null), 15000);
    await click('[data-testid="kivoro-games-start"]');
    const sum = await waitFor('the sum to solve', async () => {
      const text = await page.$eval('[data-testid="kivoro-game-detail"]', (el) => el.textContent).catch(() => '');
      const m = /^(\d+) ([+-]) (\d+) = \?$/.exec(text);
      return m && (m[2] === '+' ? Number(m[1]) + Number(m[3]) : Number(m[1]) - Number(m[3]));
    }, 10000).catch(() => null);
    assert.notEqual(sum, null, 'no sum shown');
    await click('[data-testid="kivoro-game-input"]');
    xdotool('type', '--delay', 30, String(sum));
    xdotool('key', 'Return');
    const seen = await waitFor('the verdict on the notice line', async () => {
      const wins = await page.$eval('[data-testid="kivoro-games-wins"]', (el) => el.textContent);
      const notice = await page.$(NOTICE);
      if (wins !== '1' || !notice) return null;
      const rect = (sel) => page.$eval(sel, (el) => el.getBoundingClientRect().toJSON());
      return { notice: await rect(NOTICE), message: await rect('[data-testid="kivoro-games-message"]'), field: await rect('[data-testid="kivoro-game-input"]'), submit: await rect('[data-testid="kivoro-game-submit"]') };
    }, 15000, 50);
    const covered = ['message', 'field', 'submit'].filter((k) => intersects(seen.notice, seen[k]));
    await click('[data-testid="kivoro-games-close"]');
    await page.waitForSelector('[data-testid="kivoro-mini-games"]', { hidden: true, timeout: bound(10000) });
    assert.deepEqual(covered, [], `the verdict covers: ${JSON.stringify(seen)}`);
  });

  // How wide Settings is against its room: every scrolling box in it, and the view itself.
  const settingsFit = (page) =>
    page.$eval(OVERLAY, (layer) => {
      const boxes = [layer, ...layer.querySelectorAll('*')].filter((el) => ['auto', 'scroll'].includes(getComputedStyle(el).overflowX) || el === layer);
      return boxes.map((el) => ({ id: el.dataset.testid ?? (el.getAttribute('class') ?? '').slice(0, 40), scroll: el.scrollWidth, client: el.clientWidth }));
    });

  // Brings the language select whole into the Settings body with the wheel.
  async function wheelToLanguage(page) {
    const body = await screenRect(page, `${SETTINGS} > div`);
    await pointTo(desk.app, body.x, body.y);
    await waitFor('the language select in view', async () => {
      const s = await screenRect(page, LANGUAGE);
      if (s.top >= body.top && s.bottom <= body.bottom) return true;
      xdotool('click', s.top < body.top ? 4 : 5);
      await sleep(150);
      return false;
    }, 15000, 50);
    // The wheel scrolls smoothly: wait for the select to come to rest.
    await settledBox(page, LANGUAGE);
  }

  // Drags the panel's resize corner by hand as far left as it goes.
  async function narrowestPanel(page) {
    const corner = await screenRect(page, '[title="Resize panel"]');
    await pointTo(desk.app, corner.x, corner.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 10; i += 1) {
      xdotool('mousemove', corner.x - 40 * i, corner.y);
      await sleep(40);
    }
    xdotool('mouseup', 1);
    await waitFor('the panel at its narrowest', async () => (await page.$eval(PANEL, (el) => el.getBoundingClientRect().width)) <= 342, 10000);
    await settledBox(page, PANEL);
  }

  test('Settings in the narrowest panel fits its width, and a language switch by hand leaves the select uncovered, in both languages', async () => {
    const { page } = desk.app;
    await narrowestPanel(page);
    await click('[data-testid="kivoro-open-settings"]');
    await page.waitForSelector(SETTINGS, { timeout: bound(10000) });
    const fits = [];
    const places = [];
    // From English to Indonesian (the option above) and back.
    for (const [key, saving] of [['Up', 'Menyimpan perubahan...'], ['Down', 'Saving changes...']]) {
      fits.push(await settingsFit(page));
      await wheelToLanguage(page);
      const before = await page.$eval(LANGUAGE, (el) => el.value);
      await click(LANGUAGE);
      // The open list takes the keys; a closed select takes them as well.
      await waitFor('the select focused', () => page.evaluate((s) => document.activeElement === document.querySelector(s), LANGUAGE), 5000);
      xdotool('key', key);
      xdotool('key', 'Return');
      await waitFor('the language switched', async () => (await page.$eval(LANGUAGE, (el) => el.value)) !== before, 10000);
      const saved = saving === 'Saving changes...' ? 'Changes saved' : 'Perubahan tersimpan';
      places.push(await waitFor('the save notice', async () => {
        const text = await page.$eval(NOTICE, (el) => el.textContent).catch(() => null);
        if (text !== saving && text !== saved) return null;
        return { text, notice: await screenRect(page, NOTICE), select: await screenRect(page, LANGUAGE) };
      }, 15000, 50));
    }
    fits.push(await settingsFit(page));
    const wide = fits.flat().filter((b) => b.scroll > b.client);
    assert.deepEqual(wide, [], 'Settings scrolls sideways');
    const covered = places.filter((p) => intersects(p.notice, p.select));
    assert.deepEqual(covered, [], 'the notice covers the select just used');
    await click('[data-testid="kivoro-settings-done"]');
    await page.waitForSelector(SETTINGS, { hidden: true, timeout: bound(10000) });
  });
});

describe('a bubble below the pet, with the pet parked at the top', { timeout: bound(300000) }, () => {
  const desk = desktopSuite();

  test('a long play line below the pet leaves the status label in view', async () => {
    const { page } = desk.app;
    // Dragged by hand to the top of the screen.
    const pet = await screenRect(page, PET);
    await pointTo(desk.app, pet.x, pet.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 12; i += 1) {
      xdotool('mousemove', pet.x, Math.round(pet.y + ((5 - pet.y) * i) / 12));
      await sleep(40);
    }
    xdotool('mouseup', 1);
    await settledWindow(page);
    await settledBox(page, PET);
    await openPanelByHand(desk.app);
    await waitFor('Play enabled', () => page.$('[data-testid="kivoro-action-play"]:not([disabled])').then((el) => el !== null), 15000);
    const play = await screenRect(page, '[data-testid="kivoro-action-play"]');
    await realClick(desk.app, play.x, play.y);
    const seen = await waitFor('a long bubble placed below the pet', async () => {
      const got = await page.evaluate(() => {
        const rect = (s) => document.querySelector(s)?.getBoundingClientRect().toJSON() ?? null;
        const bubble = document.querySelector('[data-testid="kivoro-bubble"]');
        return { bubble: rect('[data-testid="kivoro-bubble"]'), label: rect('[data-testid="kivoro-status-label"]'), pet: rect('[data-testid="kivoro-pet-slot"]'), text: bubble?.textContent ?? '' };
      });
      return got.bubble && got.label && got.bubble.top > got.pet.top + got.pet.height / 2 && got.text.length > 60 ? got : null;
    }, 20000, 50);
    const still = await settledBox(page, '[data-testid="kivoro-bubble"]');
    const label = await page.$eval('[data-testid="kivoro-status-label"]', (el) => el.getBoundingClientRect().toJSON());
    const bubble = { left: still.x, top: still.y, right: still.x + still.width, bottom: still.y + still.height };
    assert.ok(!intersects(bubble, label), `the bubble covers the status label: ${JSON.stringify({ bubble, label, text: seen.text })}`);
  });
});

describe('the onboarding card over the pet', { timeout: bound(300000) }, () => {
  const desk = desktopSuite({ perTest: true });

  test('no pixel of the pet under the card differs from the card background', async () => {
    const home = makeHome();
    desk.homes.push(home);
    const { page } = await desk.start(home, { pet: false });
    const CARD = '[data-testid="kivoro-onboarding"]';
    await page.waitForSelector(`${CARD}`, { timeout: bound(30000) });
    await page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
    await settledWindow(page);
    await settledBox(page, CARD);
    await animationsEnded(page, CARD);
    const card = await screenRect(page, CARD);
    const pet = await screenRect(page, PET);
    // Where the pet lies under the card, clear of the card's rounded frame.
    const under = { left: Math.max(card.left + 18, pet.left), right: Math.min(card.right - 18, pet.right), top: Math.max(card.top + 18, pet.top), bottom: Math.min(card.bottom - 18, pet.bottom) };
    assert.ok(under.right > under.left && under.bottom > under.top, `the card does not cover the pet: ${JSON.stringify({ card, pet })}`);
    const show = await hideContentOf(page, CARD);
    const seen = await differingPixels([under], await backgroundOf(page, CARD), 'the onboarding card');
    await show();
    assert.equal(seen, null, `the pet shows through the card: ${JSON.stringify(seen)}`);
  });
});
