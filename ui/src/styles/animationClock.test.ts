import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LOW_POWER_CLASS, startAnimationClock } from './animationClock';
import { motionSampler } from './visibleMotion';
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
  const watchers = new Set<() => void>();
  const scans = { count: 0 };
  // The page's elements changed (what a MutationObserver reports).
  const changed = () => watchers.forEach((w) => w());
  const watch = (onChange: () => void) => {
    watchers.add(onChange);
    return () => watchers.delete(onChange);
  };
  const doc = {
    hidden: false,
    documentElement: { classList: { add: (c: string) => classes.add(c), remove: (c: string) => classes.delete(c) } },
    getAnimations: () => {
      scans.count += 1;
      return animations as unknown as Animation[];
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
    setHidden(hidden: boolean) {
      doc.hidden = hidden;
      listeners.forEach((l) => l());
    },
  };
  return { doc, classes, listeners, watch, watchers, changed, scans };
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
    const { doc, classes, watch, changed } = fakeDocument(animations);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch);
    expect(classes.has(LOW_POWER_CLASS)).toBe(true);
    advance(100);
    expect([first.currentTime, second.currentTime]).toEqual([100, 100]);
    const later = fakeAnimation();
    animations.push(later);
    changed();
    advance(100);
    expect([first.currentTime, second.currentTime, later.currentTime]).toEqual([200, 200, 0]);
    advance(50);
    expect(first.currentTime).toBe(200); // no tick between frames
    advance(50);
    expect([first.currentTime, later.currentTime]).toEqual([300, 100]);
  });

  it('leaves a finished one-shot animation on its last frame, untouched', () => {
    const once = fakeAnimation(220);
    const { doc, watch } = fakeDocument([once]);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch);
    advance(300);
    expect(once.currentTime).toBe(220);
    once.currentTime = 7; // a write after its end would show here
    advance(100);
    expect(once.currentTime).toBe(7);
  });

  it('lists the animations again only after the page changed', () => {
    const a = fakeAnimation();
    const animations = [a];
    const { doc, watch, changed, scans } = fakeDocument(animations);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch);
    advance(1_000);
    expect(scans.count).toBe(1);
    expect(a.currentTime).toBe(1_000);
    // A removed element's animation is no longer set.
    animations.pop();
    changed();
    advance(100);
    expect(scans.count).toBe(2);
    expect(a.currentTime).toBe(1_000);
    advance(500);
    expect(scans.count).toBe(2);
  });

  it('rests while the page is hidden and catches up when it shows again', () => {
    const a = fakeAnimation();
    const { doc, watch } = fakeDocument([a]);
    startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch);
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
    const { doc, classes, listeners, watch, watchers } = fakeDocument([a]);
    const running = startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch);
    running.stop();
    advance(1_000);
    expect(a.currentTime).toBe(0);
    expect(listeners.size).toBe(0);
    expect(watchers.size).toBe(0);
    expect(classes.has(LOW_POWER_CLASS)).toBe(false);
  });

  it('writes a time only where it moves what the animation shows by half a device pixel', () => {
    // A 1 px bob over 2 s and a 20 px one over 1 s, linear, one device pixel per px.
    const bob = (px: number, duration: number) => {
      const writes: number[] = [];
      let time: number | null = 0;
      const keyframes = [
        { offset: 0, computedOffset: 0, easing: 'linear', transform: 'translate(0px, 0px)' },
        { offset: 1, computedOffset: 1, easing: 'linear', transform: `translate(0px, ${px}px)` },
      ];
      const animation = {
        get currentTime() {
          return time;
        },
        set currentTime(t: number | null) {
          time = t;
          writes.push(Number(t));
        },
        effect: { getKeyframes: () => keyframes, getComputedTiming: () => ({ duration, delay: 0, iterations: 1, direction: 'normal', endTime: duration }) },
      };
      return { animation, writes };
    };
    const slow = bob(1, 2_000);
    const fast = bob(20, 1_000);
    const still = { ...bob(0, 1_000), id: 'still' };
    const { doc, watch } = fakeDocument([slow.animation, fast.animation, still.animation] as unknown as FakeAnimation[]);
    const sampler = (a: Animation) => motionSampler(a, { px: 1, deg: 1, factor: 1 }, () => '');
    startAnimationClock(doc as unknown as ClockDocument, 10, clock, undefined, watch, sampler);
    const ticks = (n: number) => {
      for (let i = 0; i < n; i++) advance(100);
    };
    ticks(9);
    // The slow one moved 0.45 px: only its first time was written; the fast one on every tick.
    expect(slow.writes).toEqual([0]);
    expect(fast.writes).toEqual([0, 100, 200, 300, 400, 500, 600, 700, 800, 900]);
    expect(still.writes).toEqual([0]);
    ticks(1);
    expect(slow.writes).toEqual([0, 1_000]);
    // At its end a one-shot animation gets its last time, whatever it shows.
    ticks(10);
    expect(slow.writes.at(-1)).toBe(2_000);
    expect(still.writes.at(-1)).toBe(1_000);
  });
});
