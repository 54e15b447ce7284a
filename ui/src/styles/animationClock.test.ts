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

  describe('the rest', () => {
    // Time goes on in frames of the clock's rate.
    const step = (ms: number) => {
      for (let left = ms; left > 0; left -= 100) advance(Math.min(100, left));
    };
    // A loop of `duration` ms (Infinity end) named `name`, counting its writes.
    const loop = (name: string, duration: number, currentTime = 0) => {
      const writes: number[] = [];
      let time: number | null = currentTime;
      return {
        animationName: name,
        get currentTime() {
          return time;
        },
        set currentTime(t: number | null) {
          time = t;
          writes.push(Number(t));
        },
        writes,
        effect: { getComputedTiming: () => ({ duration, delay: 0, direction: 'normal', endTime: Number.POSITIVE_INFINITY }) },
      };
    };
    const clocks: { stop(): void }[] = [];
    afterEach(() => clocks.splice(0).forEach((c) => c.stop()));
    const start = (animations: ReturnType<typeof loop>[], reduced = false) => {
      const page = fakeDocument(animations as unknown as FakeAnimation[]);
      const ticks = { count: 0 };
      const running = startAnimationClock(page.doc as unknown as ClockDocument, 10, clock, () => (ticks.count += 1), page.watch, () => null, {
        restAfterMs: 1_000,
        reducedMotion: () => reduced,
      });
      clocks.push(running);
      // Whether the clock still ticks: it did over the next second.
      const ticking = () => {
        const before = ticks.count;
        step(1_000);
        return ticks.count > before;
      };
      return { ...page, running, ticking };
    };

    it('after the wait, ends each stopping loop on its first frame, keeps feeding and sleep marks going, then runs no timer', () => {
      const float = loop('poddo-float', 700);
      const ears = loop('poddo-ear-idle', 300);
      const feed = loop('poddo-feed--shift', 950);
      const { running, ticking } = start([float, ears, feed]);
      const told = vi.fn();
      running.subscribe(told);
      running.attend(false);
      step(1_000);
      expect(running.resting()).toBe(true);
      expect(told).toHaveBeenCalledTimes(1);
      // At 1,000 ms both loops are mid-cycle: they move on to their next start and hold it.
      step(500);
      expect(float.currentTime).toBe(1_400);
      expect(ears.currentTime).toBe(1_200);
      expect(feed.currentTime).toBe(1_500);
      expect(ticking()).toBe(true);
      expect([float.currentTime, ears.currentTime, feed.currentTime]).toEqual([1_400, 1_200, 2_500]);
      // A rest without a moving loop needs no timer at all.
      const lone = start([loop('poddo-idle-tilt', 500)]);
      lone.running.attend(false);
      step(1_600);
      expect(lone.ticking()).toBe(false);
    });

    it('wakes at once: a held loop goes on from its first frame, one still on its way just goes on', () => {
      const slow = loop('poddo-float', 2_000);
      const quick = loop('poddo-lamp-core-idle', 400);
      const { running } = start([slow, quick]);
      running.attend(false);
      step(1_100); // rests at 1,000: quick holds at 1,200, slow at 2,000
      step(200);
      expect(quick.currentTime).toBe(1_200);
      step(500); // 1,800: quick held 600 ms, slow still on its way
      running.attend(true);
      expect(running.resting()).toBe(false);
      expect(quick.currentTime).toBe(1_200);
      step(100);
      expect([quick.currentTime, slow.currentTime]).toEqual([1_300, 1_900]);
      // Attention before the wait ends keeps the pet awake.
      running.attend(false);
      step(900);
      running.attend(true);
      step(2_000);
      expect(running.resting()).toBe(false);
    });

    it('lists a change of the page while at rest: a new stopping loop holds its first frame, a new feeding loop runs the clock again', () => {
      const float = loop('poddo-float', 500);
      const animations = [float];
      const { running, changed, ticking } = start(animations);
      running.attend(false);
      step(1_600);
      expect(ticking()).toBe(false);
      const tilt = loop('poddo-idle-tilt', 800);
      animations.push(tilt);
      changed();
      step(10);
      expect(tilt.writes).toEqual([0]);
      expect(float.currentTime).toBe(1_000);
      expect(ticking()).toBe(false);
      const zzz = loop('poddo-zzz', 2_200);
      animations.push(zzz);
      changed();
      step(300);
      expect(zzz.currentTime).toBeGreaterThan(0);
      expect(ticking()).toBe(true);
      expect([float.currentTime, tilt.currentTime]).toEqual([1_000, 0]);
    });

    it('draws a slow pulse that keeps moving at rest about ten times a cycle, a quick one at the clock’s rate, and wakes to the clock’s rate', () => {
      const ring = loop('poddo-evo-ring', 2_400);
      const { running } = start([ring, loop('poddo-float', 500)]);
      running.attend(false);
      step(1_000);
      const drawn = (ms: number) => {
        const before = ring.writes.length;
        step(ms);
        return ring.writes.length - before;
      };
      drawn(500); // settles into the rest's step
      expect(drawn(2_400)).toBe(10);
      // Beside a chewing mouth the rest ticks at the clock's rate.
      const chew = loop('poddo-mouth-chew', 520);
      const quick = start([loop('poddo-evo-ring', 2_400), chew]);
      quick.running.attend(false);
      step(1_500);
      const chewBefore = chew.writes.length;
      step(1_000);
      expect(chew.writes.length - chewBefore).toBe(10);
      running.attend(true);
      expect(drawn(1_000)).toBe(10);
    });

    it('never rests under the desktop’s reduced motion', () => {
      const float = loop('poddo-float', 700);
      const { running } = start([float], true);
      running.attend(false);
      step(3_000);
      expect(running.resting()).toBe(false);
      expect(float.currentTime).toBe(3_000);
    });
  });
});

