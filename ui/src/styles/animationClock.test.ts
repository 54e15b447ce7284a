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
});
