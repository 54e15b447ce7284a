// The low-power path's one clock. The style sheet holds every CSS animation paused under
// LOW_POWER_CLASS; a few times a second this clock sets each animation's time, all in the same
// tick, so every part keeps its keyframes, durations and easing and stays in phase with the
// others. It rests while the page is hidden.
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

// CSS animations only: transitions are not held by the style sheet and run on their own.
function isCssAnimation(a: Animation): boolean {
  return typeof CSSAnimation === 'undefined' || a instanceof CSSAnimation;
}

// `onTick` runs after each tick, with every animation set.
export function startAnimationClock(
  doc: ClockDocument = document,
  fps: number = LOW_POWER_FPS,
  now: () => number = () => performance.now(),
  onTick: () => void = () => {},
): AnimationClock {
  // When each animation was first seen: its time is the clock's time since then.
  const startedAt = new WeakMap<Animation, number>();
  let timer: ReturnType<typeof setInterval> | undefined;

  const tick = () => {
    const t = now();
    for (const animation of doc.getAnimations()) {
      if (!isCssAnimation(animation)) continue;
      let start = startedAt.get(animation);
      if (start === undefined) {
        start = t - Number(animation.currentTime ?? 0);
        startedAt.set(animation, start);
      }
      const end = animation.effect?.getComputedTiming().endTime;
      const time = t - start;
      // A finished one-shot animation keeps its last frame without being touched again.
      if (typeof end === 'number' && Number.isFinite(end) && Number(animation.currentTime ?? 0) >= end) continue;
      animation.currentTime = typeof end === 'number' && Number.isFinite(end) ? Math.min(time, end) : time;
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
  doc.addEventListener('visibilitychange', run);
  run();
  return {
    stop() {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
      doc.removeEventListener('visibilitychange', run);
      doc.documentElement.classList.remove(LOW_POWER_CLASS);
    },
  };
}
