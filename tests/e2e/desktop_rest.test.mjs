// The pet at rest on a desktop without a GPU: nobody attends to it (the pointer far, the keyboard
// in another window), so after a while it holds still, each motion on its first frame; the real
// pointer coming near wakes it, and a double-click on it lands at once.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import {
  desktopSuite,
  realClick,
  screenRect,
  screenshot,
  sleep,
  waitFor,
  windowRect,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';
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
});
