import { describe, expect, it } from 'vitest';
import { PASS_THROUGH_MAX_POLL_MS, PASS_THROUGH_POLL_MS } from './constants';
import { nextPollDelay } from './passThrough';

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
