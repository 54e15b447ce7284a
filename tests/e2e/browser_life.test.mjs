// The pet's own life in a plain browser: left alone, it says an idle line in the bubble, and the
// line is not stored as a chat turn. The page's clock and timers run 40 times faster and its
// random numbers are seeded (both replaced in the page by the test, before the UI loads).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { root, uiRequire } from './browser/page_server.mjs';
import { closeBrowserPage, openBrowserPage } from './browser/browser_page.mjs';
import { bound } from './bounds.mjs';

const esbuild = uiRequire('esbuild');
const STATE_KEY = 'kivoro-fallback-state';
const WAIT_MS = bound(20000);
const SPEED = 40;

// The idle line tables of the UI, read from its source.
async function idleTables() {
  const out = await esbuild.build({
    entryPoints: [path.join(root, 'ui', 'src', 'features', 'reactions', 'idleLines.ts')],
    bundle: true,
    format: 'esm',
    write: false,
    logLevel: 'silent',
  });
  return import(`data:text/javascript;base64,${Buffer.from(out.outputFiles[0].text).toString('base64')}`);
}

// Runs in the page before its scripts: a faster clock and seeded random numbers.
function fastClock(speed) {
  const RealDate = Date;
  const start = RealDate.now();
  const now = () => start + (RealDate.now() - start) * speed;
  class FastDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(now());
      else super(...args);
    }
    static now() {
      return Math.floor(now());
    }
  }
  window.Date = FastDate;
  const setTimeoutReal = window.setTimeout.bind(window);
  const setIntervalReal = window.setInterval.bind(window);
  window.setTimeout = (fn, ms = 0, ...rest) => setTimeoutReal(fn, ms / speed, ...rest);
  window.setInterval = (fn, ms = 0, ...rest) => setIntervalReal(fn, ms / speed, ...rest);
  let x = 20261216;
  Math.random = () => {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    return x / 4294967296;
  };
}

describe("the pet's own life in browser mode", { timeout: bound(120000) }, () => {
  let server;
  let browser;
  let page;
  let dir;
  const pageErrors = [];

  before(async () => {
    ({ server, browser, page, dir } = await openBrowserPage('kivoro-life-', { pageErrors, waitMs: WAIT_MS }));
    await page.evaluateOnNewDocument(fastClock, SPEED);
    await page.goto(server.url, { waitUntil: 'load', timeout: WAIT_MS });
    // The page draws onboarding once the engine has answered its start-up.
    await (await page.waitForSelector('[data-testid="kivoro-onboarding-start"]')).click();
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true });
  });

  after(async () => {
    await closeBrowserPage({ server, browser, dir });
  });

  test('left alone, the pet says an idle line that is not stored', async () => {
    const { IDLE_OPENERS } = await idleTables();
    const openers = IDLE_OPENERS.id;
    // 65 s of the pet's time per try; a few tries, as each one runs with probability 0.58.
    const handle = await page.waitForFunction(
      (list) => {
        const text = document.querySelector('[data-testid="kivoro-bubble"]')?.textContent ?? '';
        return list.some((o) => text.includes(o)) || text.includes('Mode cek kabar kecil') ? text : false;
      },
      { timeout: WAIT_MS, polling: 20 },
      openers,
    );
    const line = await handle.jsonValue();
    assert.ok(line.length <= 220, line);
    const state = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), STATE_KEY);
    assert.ok(!state.recent_messages.some((m) => m.content === line), 'the idle line is only shown');
  });

  test('the page raised no uncaught error', () => {
    assert.deepEqual(pageErrors, []);
  });
});
