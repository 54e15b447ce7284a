// What the low-power pet does when it rests: the motions it keeps, and where a stopped loop
// holds still. A resting pet looks as under reduced motion: feeding, resting, chewing, crumbs,
// sleep marks, the evolution ring and the sparks go on; every other loop ends its cycle and holds
// its first frame, which is where it starts again on waking, so neither the rest nor the wake
// jumps.

// Keyframes that go on while the pet rests (the style sheet's reduced-motion rule leaves them too).
export const KEEP_MOVING: ReadonlySet<string> = new Set([
  'poddo-feed',
  'poddo-rest',
  'poddo-mouth-chew',
  'poddo-crumb-pop',
  'poddo-sleep-eyes',
  'poddo-zzz',
  'poddo-evo-ring',
  'kivoro-cursor-spark-pop',
  'kivoro-cursor-spark-pulse-pop',
  'kivoro-cursor-spark-comet-pop',
]);

// A motion's low-power halves (styles/motionSplit) go with the motion.
const HALF_SUFFIX = /--(shift|turn)$/;

export function keepsMoving(animationName: string): boolean {
  return KEEP_MOVING.has(animationName.replace(HALF_SUFFIX, ''));
}

export interface LoopTiming {
  delay?: number;
  duration?: number;
  direction?: string;
}

// The first time at or after `time` at which a loop shows its first frame again (for an
// alternating one, after a way there and back).
export function nextRestTime(time: number, timing: LoopTiming): number {
  const delay = Number(timing.delay) || 0;
  const duration = Number(timing.duration);
  if (!(duration > 0) || time <= delay) return time;
  const period = String(timing.direction ?? '').startsWith('alternate') ? 2 * duration : duration;
  // A time a rounding error past a boundary is at it.
  return delay + Math.ceil((time - delay) / period - 1e-9) * period;
}

// At rest, what keeps moving is drawn about this many times a cycle of its fastest motion, never
// faster than the clock nor slower than REST_MAX_STEP_MS: a slow pulse alone (the evolution ring,
// the sleep marks) draws about half the frames it would at the clock's rate, with the same look.
export const REST_STEPS_PER_CYCLE = 10;
export const REST_MAX_STEP_MS = 250;

// The clock's step at rest, in ms, for the cycles (ms) of what keeps moving.
export function restStepMs(cycles: readonly number[], tickMs: number): number {
  const shortest = Math.min(...cycles.filter((c) => c > 0));
  if (!Number.isFinite(shortest)) return tickMs;
  return Math.max(tickMs, Math.min(REST_MAX_STEP_MS, shortest / REST_STEPS_PER_CYCLE));
}
