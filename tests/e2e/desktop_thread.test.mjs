// The pet's thread as a person meets it on a desktop: a long history, a view opened over it and
// closed again, the wheel, and a message typed and sent, all with the real pointer and keys. The
// newest message is in view whatever the timing, unless the person scrolled up themselves.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import {
  dataDir,
  desktopSuite,
  openPanelByHand,
  pointTo,
  realClick,
  screenRect,
  sleep,
  sql,
  waitFor,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const THREAD = '[data-testid="kivoro-thread"]';
const INPUT = '[data-testid="kivoro-composer-input"]';

// Cards of different heights, most of them taller than the guess a card has before its layout.
const text = (i) => `${i + 1}. ${'A reply that runs over several lines of the thread, so its card is tall. '.repeat(1 + (i % 4))}`;

const threadView = (page) =>
  page.evaluate((sel) => {
    const list = document.querySelector(sel);
    const l = list.getBoundingClientRect();
    const cards = list.querySelectorAll('[data-testid="kivoro-message"]');
    const last = cards[cards.length - 1].getBoundingClientRect();
    return {
      count: cards.length,
      newest: cards[cards.length - 1].textContent.slice(0, 40),
      whole: last.top >= l.top - 0.5 && last.bottom <= l.bottom + 0.5,
      gap: Math.round(list.scrollHeight - list.clientHeight - list.scrollTop),
      top: Math.round(list.scrollTop),
    };
  }, THREAD);

describe('the thread on a desktop, with the real pointer and keys', { timeout: bound(300000) }, () => {
  let db;
  const desk = desktopSuite({
    seed: (home) => {
      db = path.join(dataDir(home), 'poddo.sqlite3');
      const at = new Date(Date.now() - 60_000).toISOString();
      for (let i = 0; i < 24; i += 1) {
        sql(db, 'INSERT INTO messages (role, content, emotion, created_at) VALUES (?, ?, ?, ?)', [i % 2 ? 'assistant' : 'user', text(i), 'happy', at]);
      }
    },
  });

  const click = async (selector) => {
    const r = await screenRect(desk.app.page, selector);
    await realClick(desk.app, r.x, r.y);
  };
  const atTheEnd = (what) =>
    waitFor(what, async () => {
      const v = await threadView(desk.app.page);
      return v.whole && v.gap <= 4 ? v : null;
    }, 15000).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await threadView(desk.app.page))}`);
    });

  before(() => openPanelByHand(desk.app));

  test('the panel opens at the newest message, and Settings closed by hand leaves it there', async () => {
    await atTheEnd('the thread at its end');
    await click('[data-testid="kivoro-open-settings"]');
    await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]', { timeout: bound(10000) });
    await click('[data-testid="kivoro-settings-done"]');
    await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]', { hidden: true, timeout: bound(10000) });
    const v = await atTheEnd('the thread at its end after Settings');
    assert.match(v.newest, /^24\./);
  });

  test('scrolled up with the wheel, the thread stays where the person left it when Settings closes', async () => {
    const list = await screenRect(desk.app.page, THREAD);
    await pointTo(desk.app, list.x, list.y);
    for (let i = 0; i < 6; i += 1) xdotool('click', 4);
    // The wheel scrolls smoothly: read where it came to rest.
    let last = null;
    const left = await waitFor('the thread scrolled up and at rest', async () => {
      const v = await threadView(desk.app.page);
      const rest = last !== null && v.top === last.top && v.gap > 200;
      last = v;
      return rest ? v : null;
    }, 10000, 300);
    await click('[data-testid="kivoro-open-settings"]');
    await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]', { timeout: bound(10000) });
    await click('[data-testid="kivoro-settings-done"]');
    await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]', { hidden: true, timeout: bound(10000) });
    // Nothing must move here: a grace period, not a wait for an outcome.
    await sleep(1500);
    const now = await threadView(desk.app.page);
    assert.ok(Math.abs(now.top - left.top) <= 2, `the thread moved from ${left.top} to ${now.top}`);
  });

  test('a message typed and sent with Enter shows, with its reply, at the end of the thread', async () => {
    await click(INPUT);
    await waitFor('the composer focused', () => desk.app.page.evaluate(() => document.activeElement?.dataset.testid === 'kivoro-composer-input'), 5000);
    xdotool('type', '--delay', 30, 'what do you see now');
    xdotool('key', 'Return');
    await waitFor('the reply stored', () => sql(db, "SELECT COUNT(*) FROM messages WHERE role = 'assistant'")[0][0] >= 13, 20000);
    await waitFor('the reply in the thread', () => desk.app.page.$('[data-testid="kivoro-thinking"]').then((el) => el === null), 20000);
    const v = await atTheEnd('the reply at the end of the thread');
    assert.doesNotMatch(v.newest, /^24\./);
  });
});
