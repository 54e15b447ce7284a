import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { KEEP_MOVING, keepsMoving, nextRestTime } from './motionRest';
import { motionSplitCss } from './motionSplit';

const css = readFileSync(join(__dirname, 'index.css'), 'utf8');
const keyframes = new Set([...css.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]));

describe('the motions a resting pet keeps', () => {
  it('are keyframes of the style sheet, and the reduced-motion rule stops none of them', () => {
    for (const name of KEEP_MOVING) expect(keyframes, name).toContain(name);
    const reduced = css.slice(css.indexOf('@media (prefers-reduced-motion: reduce)'));
    for (const name of KEEP_MOVING) expect(reduced).not.toContain(`.${name} `);
  });

  it('go with their low-power halves; every other loop stops', () => {
    const style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
    const halves = [...motionSplitCss([style.sheet as CSSStyleSheet]).matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]);
    expect(halves).toContain('poddo-feed--shift');
    expect(halves).toContain('poddo-float--turn');
    for (const half of halves) expect(keepsMoving(half), half).toBe(KEEP_MOVING.has(half.replace(/--(shift|turn)$/, '')));
    expect(keepsMoving('poddo-glow')).toBe(false);
    expect(keepsMoving('kivoro-glow-rest')).toBe(false);
    style.remove();
  });
});

describe('nextRestTime', () => {
  it.each([
    ['mid-cycle', 1_000, { duration: 700 }, 1_400],
    ['on a boundary', 1_400, { duration: 700 }, 1_400],
    ['a rounding error past one', 1_400.0000001, { duration: 700 }, 1_400],
    ['an alternating loop, back at its start', 900, { duration: 400, direction: 'alternate' }, 1_600],
    ['after a delay', 650, { duration: 300, delay: 200 }, 800],
    ['before its delay ends', 100, { duration: 300, delay: 200 }, 100],
    ['no duration', 123, { duration: 0 }, 123],
  ])('%s', (_, time, timing, expected) => {
    expect(nextRestTime(time, timing)).toBeCloseTo(expected, 6);
  });
});
