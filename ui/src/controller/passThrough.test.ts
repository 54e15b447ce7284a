import { describe, expect, it } from 'vitest';
import { PASS_THROUGH_MAX_POLL_MS, PASS_THROUGH_POLL_MS } from './constants';
import { cursorOverPet, keptRects, nextPollDelay } from './passThrough';

describe('nextPollDelay', () => {
  const viewport = { width: 240, height: 400 };
  it.each([
    ['over the window', { x: 120, y: 200 }, PASS_THROUGH_POLL_MS],
    ['on its edge', { x: 240, y: 0 }, PASS_THROUGH_POLL_MS],
    ['just outside', { x: 250, y: 200 }, PASS_THROUGH_POLL_MS],
    ['300 px to the left', { x: -300, y: 200 }, 150],
    ['300 px off a corner, diagonally', { x: 240 + 180, y: 400 + 240 }, 150],
    ['far away', { x: 5000, y: -3000 }, PASS_THROUGH_MAX_POLL_MS],
    ['an unreadable cursor', { x: Number.NaN, y: 0 }, PASS_THROUGH_POLL_MS],
  ])('%s', (_, p, expected) => {
    expect(nextPollDelay(p, viewport)).toBe(expected);
  });
});

describe('the areas that take the mouse', () => {
  const pet = { left: 12, top: 152, right: 200, bottom: 340 };
  const quickChat = { left: 35.5, top: 374, right: 176.5, bottom: 404 };
  it.each([
    ['the pet and the quick chat', { pet, quickChat, characterScale: 1 }, 1, [{ x: 4, y: 144, width: 204, height: 204 }, { x: 31, y: 370, width: 150, height: 38 }]],
    ['a small pet grows by at least 4 px', { pet, quickChat: null, characterScale: 0.4 }, 1, [{ x: 8, y: 148, width: 196, height: 196 }]],
    ['in physical pixels, rounded outwards', { pet: null, quickChat, characterScale: 1 }, 1.5, [{ x: 47, y: 555, width: 224, height: 57 }]],
    ['nothing laid out', { pet: null, quickChat: null, characterScale: 1 }, 1, []],
  ])('%s', (_, areas, sf, rects) => {
    expect(keptRects(areas, sf)).toEqual(rects);
  });

  it('are where the cursor counts as over the pet', () => {
    const areas = { pet, quickChat, characterScale: 1 };
    for (const r of keptRects(areas, 1)) {
      expect(cursorOverPet({ x: r.x + 1, y: r.y + 1 }, areas)).toBe(true);
      expect(cursorOverPet({ x: r.x + r.width - 1, y: r.y + r.height - 1 }, areas)).toBe(true);
    }
    expect(cursorOverPet({ x: 2, y: 100 }, areas)).toBe(false);
  });
});
