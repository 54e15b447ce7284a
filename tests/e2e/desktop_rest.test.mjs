// The pet at rest on a desktop without a GPU: nobody attends to it (the pointer far, the keyboard
// in another window), so after a while it holds still, each motion on its first frame; the real
// pointer coming near wakes it, and a double-click on it lands at once. What the pet does by
// itself (a remark, a random move) shows over the still pet and wakes nothing; a tap or a drag
// does. A pointer that jumps onto the quick chat from far away and clicks at once takes the typing.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import {
  appBinary,
  desktopSuite,
  realClick,
  screenRect,
  screenshot,
  sleep,
  waitFor,
  pointTo,
  windowRect,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';
const BUBBLE = '[data-testid="kivoro-bubble"]';
const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';
// Screenshots for a reader, beside the build.
const SHOTS = path.join(path.dirname(appBinary), 'screenshots');
const SCREEN = { width: 1280, height: 800 };

// Every CSS animation loop of the page: its name, time and cycle.
const loops = (page) =>
  page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.effect.getComputedTiming().endTime === Infinity)
      .map((a) => ({ name: a.animationName, time: Number(a.currentTime), cycle: Number(a.effect.getComputedTiming().duration) })),
  );

// The loops' times, read twice `ms` apart: null while any of them moved.
async function stillFor(page, ms) {
  const first = await loops(page);
  await sleep(ms);
  const second = await loops(page);
  return JSON.stringify(first) === JSON.stringify(second) ? second : null;
}

function pixelsOf(image, r) {
  const rows = [];
  for (let y = Math.round(r.top); y < Math.round(r.bottom); y += 1) {
    const start = (y * image.width + Math.round(r.left)) * 4;
    rows.push(image.rgba.subarray(start, start + Math.round(r.right - r.left) * 4));
  }
  return Buffer.concat(rows);
}

// The bubble's text once it shows, else null.
const bubbleText = (page) => page.evaluate((sel) => document.querySelector(sel)?.textContent ?? null, BUBBLE);

// Runs one of the pet's own timers now (a test build's hook), its random draws seeded low so
// that its chances come up; resolves whether the page ran it.
const runOwnTimer = (page, name) =>
  page.evaluate((timer) => {
    const real = Math.random;
    let x = 12345;
    Math.random = () => {
      x = (x * 16807) % 2147483647;
      return (x / 2147483647) * 0.3;
    };
    try {
      return window.__KIVORO_LIFE__?.(timer) === true;
    } finally {
      Math.random = real;
    }
  }, name);

// The compact pet at rest again (the panel closed), after the person turned to their other window.
async function restAgain(desk) {
  const { page } = desk.app;
  if (await page.$('[data-testid="kivoro-panel"]')) {
    const close = await screenRect(page, '[data-testid="kivoro-panel-close"]');
    await realClick(desk.app, close.x, close.y);
    await waitFor('the panel closed', async () => (await page.$('[data-testid="kivoro-panel"]')) === null, bound(15000));
  }
  await realClick(desk.app, SCREEN.width - 20, SCREEN.height - 20, { takes: false });
  return waitFor('the pet at rest', () => stillFor(desk.app.page, 1500), bound(90000), 500);
}

const holdsFirstFrames = (held) => {
  for (const loop of held) {
    const phase = loop.cycle > 0 ? loop.time % loop.cycle : 0;
    assert.ok(phase < 0.5 || loop.cycle - phase < 0.5, `${loop.name} at ${loop.time} of ${loop.cycle}`);
  }
};

describe('the resting pet, with the real pointer', { timeout: bound(300000) }, () => {
  const desk = desktopSuite({ behind: SCREEN });

  before(async () => {
    assert.equal(await desk.app.page.evaluate(() => window.__KIVORO_SHELL__.renderPath), 'low-power');
  });

  test('rests with nobody near, wakes as the pointer comes near, and takes the first double-click', async () => {
    const { page } = desk.app;
    // The person works in another window: a click there takes the keyboard, the pointer stays far.
    await realClick(desk.app, SCREEN.width - 20, SCREEN.height - 20, { takes: false });
    assert.ok((await loops(page)).length > 0, 'the pet has moving parts');

    const held = await waitFor('the pet at rest', () => stillFor(page, 1500), bound(90000), 500);
    // Each stopped loop holds its first frame, where it starts again.
    for (const loop of held) {
      const phase = loop.cycle > 0 ? loop.time % loop.cycle : 0;
      assert.ok(phase < 0.5 || loop.cycle - phase < 0.5, `${loop.name} at ${loop.time} of ${loop.cycle}`);
    }
    const pet = await screenRect(page, PET);
    const area = { left: pet.left - 20, top: pet.top - 20, right: pet.right + 20, bottom: pet.bottom + 20 };
    const shot = screenshot();
    await sleep(1000);
    assert.ok(pixelsOf(shot, area).equals(pixelsOf(screenshot(), area)), 'the resting pet drew a new frame');

    // The pointer comes within 48 px of the window, outside it: the pet moves again.
    const win = await windowRect(page);
    xdotool('mousemove', win.x - 30, Math.round(pet.y));
    await waitFor('the pet awake', async () => (await stillFor(page, 300)) === null, bound(10000), 50);

    await realClick(desk.app, pet.x, pet.y, { count: 2 });
    await page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
  });

  test('its own remark shows over the still pet and its own move moves nothing; a tap and a drag wake it', async () => {
    const { page } = desk.app;
    await restAgain(desk);
    const win = await windowRect(page);
    const bare = screenshot();

    // A remark of its own: shown, drawn on the screen, and the pet goes on resting.
    assert.equal(await runOwnTimer(page, 'idleLine'), true);
    const line = await waitFor('its own remark', () => bubbleText(page), bound(5000), 50);
    const held = await stillFor(page, 1500);
    assert.ok(held, `the pet moved under its own remark "${line}"`);
    holdsFirstFrames(held);
    assert.ok(await bubbleText(page), 'the remark went before its time');
    const bubble = await screenRect(page, BUBBLE);
    const shot = screenshot();
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(path.join(SHOTS, 'remark_over_resting_pet.png'), shot.png);
    // The bubble is drawn on the screen where there was none.
    const card = { left: bubble.left + 4, top: bubble.top + 4, right: bubble.right - 4, bottom: bubble.bottom - 4 };
    assert.ok(!pixelsOf(shot, card).equals(pixelsOf(bare, card)), `no bubble drawn at ${JSON.stringify(card)}`);
    await waitFor('the remark gone after its time', async () => (await bubbleText(page)) === null, bound(30000), 200);

    // A random move of its own: its line shows, the body and the window stay where they are.
    await waitFor('a random move of its own', async () => (await runOwnTimer(page, 'randomAction')) && (await bubbleText(page)) !== null, bound(120000), 2000);
    assert.ok(await stillFor(page, 1500), 'the pet moved with its own random move');
    const body = await page.$eval('[data-testid="kivoro-pet-body"]', (el) => el.className);
    assert.doesNotMatch(body, /poddo-(idle|dance|sing|spin|show)/);
    assert.deepEqual(await windowRect(page), win, 'the window moved');

    // A tap wakes it, and its answer keeps it awake with the pointer gone again.
    const pet = await screenRect(page, PET);
    await realClick(desk.app, pet.x, pet.y);
    await waitFor('the tap answered', async () => (await bubbleText(page)) !== null, bound(5000), 50);
    xdotool('mousemove', SCREEN.width - 20, SCREEN.height - 20);
    assert.equal(await stillFor(page, 600), null, 'the pet rested over the answer to a tap');

    // A drag wakes it too.
    await restAgain(desk);
    const from = await screenRect(page, PET);
    await pointTo(desk.app, from.x, from.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= 6; i += 1) {
      xdotool('mousemove', from.x + i * 10, from.y);
      await sleep(40);
    }
    assert.equal(await stillFor(page, 300), null, 'the pet rested while dragged');
    xdotool('mouseup', 1);
  });

  test('a pointer that jumps from far away onto the quick chat and clicks at once takes the typing', async () => {
    const { page } = desk.app;
    await restAgain(desk);
    const field = await screenRect(page, QUICK_INPUT);
    const behind = desk.behind.presses();
    // One run of xdotool: the jump, the click and the keys with no pause between them.
    xdotool('mousemove', field.x, field.y, 'click', 1, 'type', 'right away');
    await waitFor('the typed text in the quick chat', async () => (await page.$eval(QUICK_INPUT, (el) => el.value)) === 'right away', bound(10000)).catch(async (e) => {
      throw new Error(`${e.message}: field ${JSON.stringify(await page.$eval(QUICK_INPUT, (el) => el.value))}, presses behind ${desk.behind.presses() - behind}`);
    });
    assert.equal(desk.behind.presses(), behind, 'the press went to the window behind');
  });
});
