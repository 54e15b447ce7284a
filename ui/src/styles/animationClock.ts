// The low-power path's one clock. The style sheet holds every CSS animation paused under
// LOW_POWER_CLASS; a few times a second this clock sets each animation's time, all in the same
// tick, so every part keeps its keyframes, durations and easing and stays in phase with the
// others. It rests while the page is hidden. The animations are listed once and again only after
// the page's elements or their classes and attributes changed (an inline style or a filter's
// values never adds or ends one), and each one's end is read when it is listed, so a tick that
// moves nothing new costs only the time writes.
export const LOW_POWER_CLASS = 'kivoro-low-power';
export const LOW_POWER_FPS = 8;

export interface AnimationClock {
  stop(): void;
}

// What the clock needs of a document; a test gives its own.
export interface ClockDocument {
  readonly documentElement: { classList: { add(name: string): void; remove(name: string): void } };
  readonly hidden: boolean;
  getAnimations(): Animation[];
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

// Calls `onChange` after a change of the page that may add or end an animation; returns the stop.
export type ChangeWatch = (onChange: () => void) => () => void;

// Attributes whose changes keep the page's animations as they are.
const STILL_ATTRIBUTES = new Set(['style', 'values']);

export const watchDocumentChanges: ChangeWatch = (onChange) => {
  const observer = new MutationObserver((records) => {
    if (records.some((r) => r.type !== 'attributes' || !STILL_ATTRIBUTES.has(r.attributeName ?? ''))) onChange();
  });
  observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
  return () => observer.disconnect();
};

// CSS animations only: transitions are not held by the style sheet and run on their own.
function isCssAnimation(a: Animation): boolean {
  return typeof CSSAnimation === 'undefined' || a instanceof CSSAnimation;
}

interface Listed {
  animation: Animation;
  // The clock's time when it was first seen: its time is the clock's time since then.
  start: number;
  // Its end, for a one-shot animation; Infinity for a loop.
  end: number;
  // A one-shot animation at its end keeps its last frame without being touched again.
  done: boolean;
}

// `onTick` runs after each tick, with every animation set.
export function startAnimationClock(
  doc: ClockDocument = document,
  fps: number = LOW_POWER_FPS,
  now: () => number = () => performance.now(),
  onTick: () => void = () => {},
  watch: ChangeWatch = watchDocumentChanges,
): AnimationClock {
  const startedAt = new WeakMap<Animation, number>();
  let listed: Listed[] = [];
  let stale = true;
  let timer: ReturnType<typeof setInterval> | undefined;

  const list = (t: number) => {
    listed = [];
    for (const animation of doc.getAnimations()) {
      if (!isCssAnimation(animation)) continue;
      const current = Number(animation.currentTime ?? 0);
      let start = startedAt.get(animation);
      if (start === undefined) {
        start = t - current;
        startedAt.set(animation, start);
      }
      const end = animation.effect?.getComputedTiming().endTime;
      const finite = typeof end === 'number' && Number.isFinite(end);
      listed.push({ animation, start, end: finite ? end : Number.POSITIVE_INFINITY, done: finite && current >= end });
    }
    stale = false;
  };

  const tick = () => {
    const t = now();
    if (stale) list(t);
    for (const item of listed) {
      if (item.done) continue;
      const time = t - item.start;
      if (time >= item.end) item.done = true;
      item.animation.currentTime = Math.min(time, item.end);
    }
    onTick();
  };
  const run = () => {
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
    if (doc.hidden) return;
    tick();
    timer = setInterval(tick, 1000 / fps);
  };

  doc.documentElement.classList.add(LOW_POWER_CLASS);
  const unwatch = watch(() => {
    stale = true;
  });
  doc.addEventListener('visibilitychange', run);
  run();
  return {
    stop() {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
      unwatch();
      doc.removeEventListener('visibilitychange', run);
      doc.documentElement.classList.remove(LOW_POWER_CLASS);
    },
  };
}
