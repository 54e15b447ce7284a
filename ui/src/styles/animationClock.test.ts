import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LOW_POWER_CLASS, startAnimationClock } from './animationClock';
import type { ClockDocument } from './animationClock';

interface FakeAnimation {
  currentTime: number | null;
  effect: { getComputedTiming(): { endTime: number } };
}

function fakeAnimation(endTime = Number.POSITIVE_INFINITY, currentTime = 0): FakeAnimation {
  return { currentTime, effect: { getComputedTiming: () => ({ endTime }) } };
}

function fakeDocument(animations: FakeAnimation[]) {
  const classes = new Set<string>();
  const listeners = new Set<() => void>();
  const doc = {
    hidden: false,
    documentElement: { classList: { add: (c: string) => classes.add(c), remove: (c: string) => classes.delete(c) } },
    getAnimations: () => animations as unknown as Animation[],
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
    setHidden(hidden: boolean) {
      doc.hidden = hidden;
      listeners.forEach((l) => l());
    },
  };
  return { doc, classes, listeners };
}

describe('startAnimationClock', () => {
  let now = 0;
  const clock = () => now;
  beforeEach(() => {
    vi.useFakeTimers();
    now = 1_000;
  });
  afterEach(() => vi.useRealTimers());

  const advance = (ms: number) => {
    now += ms;
    vi.advanceTimersByTime(ms);
  };

  it('sets every animation from one clock at the frame rate, each from when it first appeared', () => {
    const first = fakeAnimation();
    const second = fakeAnimation();
    const animations = [first, second];
    const { doc, classes } = fakeDocument(animations);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock);
    expect(classes.has(LOW_POWER_CLASS)).toBe(true);
    advance(100);
    expect([first.currentTime, second.currentTime]).toEqual([100, 100]);
    const later = fakeAnimation();
    animations.push(later);
    advance(100);
    expect([first.currentTime, second.currentTime, later.currentTime]).toEqual([200, 200, 0]);
    advance(50);
    expect(first.currentTime).toBe(200); // no tick between frames
    advance(50);
    expect([first.currentTime, later.currentTime]).toEqual([300, 100]);
  });

  it('leaves a finished one-shot animation on its last frame', () => {
    const once = fakeAnimation(220);
    const { doc } = fakeDocument([once]);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock);
    advance(300);
    expect(once.currentTime).toBe(220);
    advance(100);
    expect(once.currentTime).toBe(220);
  });

  it('rests while the page is hidden and catches up when it shows again', () => {
    const a = fakeAnimation();
    const { doc } = fakeDocument([a]);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock);
    advance(100);
    doc.setHidden(true);
    const before = a.currentTime;
    advance(5_000);
    expect(a.currentTime).toBe(before);
    doc.setHidden(false);
    expect(a.currentTime).toBe(5_100);
  });

  it('stops: no more ticks, no listener, no class', () => {
    const a = fakeAnimation();
    const { doc, classes, listeners } = fakeDocument([a]);
    const running = startAnimationClock(doc as unknown as ClockDocument, 10, clock);
    running.stop();
    advance(1_000);
    expect(a.currentTime).toBe(0);
    expect(listeners.size).toBe(0);
    expect(classes.has(LOW_POWER_CLASS)).toBe(false);
  });
});
