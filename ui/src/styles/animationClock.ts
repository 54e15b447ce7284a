// The low-power path's one clock. The style sheet holds every CSS animation paused under
// LOW_POWER_CLASS; a few times a second this clock sets each animation's time, all in the same
// tick, so every part keeps its keyframes, durations and easing and stays in phase with the
// others. It rests while the page is hidden. The animations are listed once and again only after
// the page's elements or their classes and attributes changed (an inline style or a filter's
// values never adds or ends one), and each one's end is read when it is listed, so a tick that
// moves nothing new costs only the time writes. A time is written only where it changes what the
// animation shows by half a device pixel or more (visibleMotion), so a slow motion draws fewer
// frames than a fast one and a tick that moves nothing visible draws none.
//
// It also owns the pet's rest: told that nobody attends to the pet, it waits REST_AFTER_MS, then
// lets every loop that stops at rest end its cycle and hold its first frame (motionRest); what
// keeps moving ticks at the rest's own step (motionRest.restStepMs); once nothing moves, no timer
// runs. Attention wakes it at once, each held loop going on from that frame.
import { keepsMoving, nextRestTime, restStepMs, type LoopTiming } from './motionRest';
import { motionSampler, sameLook, type MotionSample } from './visibleMotion';

export const LOW_POWER_CLASS = 'kivoro-low-power';
export const LOW_POWER_FPS = 8;
export const REST_AFTER_MS = 30_000;

export interface AnimationClock {
  stop(): void;
  // Whether someone attends to the pet now (see the controller's attention).
  attend(attended: boolean): void;
  // True from the start of a rest until the wake.
  resting(): boolean;
  // `listener` hears each change of resting(); returns the unsubscribe.
  subscribe(listener: () => void): () => void;
}

export interface RestOptions {
  restAfterMs?: number;
  // The desktop asks for reduced motion: nothing moves that a rest would stop, so the pet never rests.
  reducedMotion?: () => boolean;
}

const prefersReducedMotion = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// What the clock needs of a document; a test gives its own.
export interface ClockDocument {
  readonly documentElement: { classList: { add(name: string): void; remove(name: string): void } };
  readonly hidden: boolean;
  getAnimations(): Animation[];
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

// The sampler of what an animation shows, or null to write its time on every tick.
export type Sampler = (animation: Animation) => MotionSample | null;

// How far, in CSS pixels, a point of `target` lies at most from its transform's origin: a turn
// or a scale moves it by that much per radian or per unit of scale.
function reach(target: Element, style: CSSStyleDeclaration, px: number): number {
  const rect = target.getBoundingClientRect();
  const [ox, oy] = style.transformOrigin.split(' ').map((v) => parseFloat(v) || 0);
  let x = rect.left + ox;
  let y = rect.top + oy;
  const svg = target instanceof SVGGraphicsElement ? target.ownerSVGElement : null;
  if (svg) {
    // The origin in the drawing's units: of the view box, or of the element's own box.
    const view = svg.viewBox.baseVal;
    const shown = svg.getBoundingClientRect();
    const box = style.transformBox === 'fill-box' ? (target as SVGGraphicsElement).getBBox() : { x: 0, y: 0 };
    x = shown.left + (box.x + ox - (view?.x ?? 0)) * px;
    y = shown.top + (box.y + oy - (view?.y ?? 0)) * px;
  }
  const dx = Math.max(Math.abs(rect.left - x), Math.abs(rect.right - x));
  const dy = Math.max(Math.abs(rect.top - y), Math.abs(rect.bottom - y));
  return Math.hypot(dx, dy);
}

// Reads the animation's element once: where it lies and the scale of its drawing.
export const sampleOnPage: Sampler = (animation) => {
  const effect = animation.effect as KeyframeEffect | null;
  const target = effect?.target;
  if (!target || effect.pseudoElement) return null;
  const dpr = window.devicePixelRatio || 1;
  let px = 1;
  const svg = target instanceof SVGElement ? target.ownerSVGElement : null;
  if (svg) {
    const view = svg.viewBox.baseVal;
    px = view && view.width > 0 ? svg.getBoundingClientRect().width / view.width : 1;
  }
  const style = getComputedStyle(target);
  const far = reach(target, style, px);
  return motionSampler(animation, { px: px * dpr, deg: (far * Math.PI * dpr) / 180, factor: far * dpr }, (name) => style.getPropertyValue(name));
};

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
  // Goes on while the pet rests: a loop of KEEP_MOVING, or a one-shot, which ends by itself.
  keeps: boolean;
  timing: LoopTiming;
  // While resting: the time it holds still at.
  holdAt: number | null;
  // The clock's time when it was first seen: its time is the clock's time since then.
  start: number;
  // Its end, for a one-shot animation; Infinity for a loop.
  end: number;
  // A one-shot animation at its end keeps its last frame without being touched again.
  done: boolean;
  sample: MotionSample | null;
  // What the time last written shows.
  shown: number[] | null;
}

function nameOf(animation: Animation): string {
  return (animation as Partial<CSSAnimation>).animationName ?? '';
}

// `onTick` runs after each tick, with every animation set.
export function startAnimationClock(
  doc: ClockDocument = document,
  fps: number = LOW_POWER_FPS,
  now: () => number = () => performance.now(),
  onTick: () => void = () => {},
  watch: ChangeWatch = watchDocumentChanges,
  sampler: Sampler = sampleOnPage,
  rest: RestOptions = {},
): AnimationClock {
  const restAfterMs = rest.restAfterMs ?? REST_AFTER_MS;
  const reducedMotion = rest.reducedMotion ?? prefersReducedMotion;
  const startedAt = new WeakMap<Animation, number>();
  // While resting: where each stopped loop holds (kept over a new listing).
  let heldAt = new WeakMap<Animation, number>();
  let listed: Listed[] = [];
  let stale = true;
  let timer: ReturnType<typeof setInterval> | undefined;
  const tickMs = 1000 / fps;
  let stepMs = tickMs;
  let resting = false;
  let attended = true;
  let restTimer: ReturnType<typeof setTimeout> | undefined;
  let kick: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<() => void>();

  const holdOf = (item: Listed, time: number) => {
    let at = heldAt.get(item.animation);
    if (at === undefined) {
      at = nextRestTime(time, item.timing);
      heldAt.set(item.animation, at);
    }
    return at;
  };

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
      const timing = animation.effect?.getComputedTiming() ?? {};
      const end = timing.endTime;
      const finite = typeof end === 'number' && Number.isFinite(end);
      const sample = sampler(animation);
      const item: Listed = {
        animation,
        keeps: finite || keepsMoving(nameOf(animation)),
        timing: { delay: timing.delay, duration: Number(timing.duration), direction: timing.direction },
        holdAt: null,
        start,
        end: finite ? end : Number.POSITIVE_INFINITY,
        done: finite && current >= end,
        sample,
        shown: null,
      };
      if (resting && !item.keeps) item.holdAt = holdOf(item, t - start);
      listed.push(item);
    }
    stale = false;
  };

  const pause = () => {
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
  };

  const tick = () => {
    const t = now();
    if (stale) list(t);
    let moving = false;
    for (const item of listed) {
      if (item.done) continue;
      const stop = Math.min(item.end, item.holdAt ?? Number.POSITIVE_INFINITY);
      const time = Math.min(t - item.start, stop);
      if (time >= stop) item.done = true;
      else moving = true;
      if (item.sample && !item.done) {
        const look = item.sample(time);
        if (item.shown && sameLook(look, item.shown)) continue;
        item.shown = look;
      }
      item.animation.currentTime = time;
    }
    onTick();
    // At rest with nothing left to move, no timer runs until the page changes or the pet wakes.
    if (resting && !moving) {
      pause();
      return;
    }
    const wanted = resting ? restStepMs(listed.filter((i) => i.keeps && !i.done).map((i) => Number(i.timing.duration)), tickMs) : tickMs;
    if (wanted !== stepMs && timer !== undefined) {
      stepMs = wanted;
      clearInterval(timer);
      timer = setInterval(tick, stepMs);
    }
  };
  const run = () => {
    pause();
    if (doc.hidden) return;
    stepMs = resting ? stepMs : tickMs;
    timer = setInterval(tick, stepMs);
    tick();
  };

  const tell = () => listeners.forEach((listener) => listener());

  const settle = () => {
    restTimer = undefined;
    if (attended || resting || reducedMotion()) return;
    resting = true;
    const t = now();
    for (const item of listed) {
      if (!item.keeps && !item.done) item.holdAt = holdOf(item, t - item.start);
    }
    tell();
  };

  const wake = () => {
    if (!resting) return;
    resting = false;
    const t = now();
    for (const item of listed) {
      if (item.holdAt === null) continue;
      // A loop that reached its hold goes on from there; one still on its way just goes on.
      if (t - item.start >= item.holdAt) {
        item.start = t - item.holdAt;
        startedAt.set(item.animation, item.start);
        item.done = false;
      }
      item.holdAt = null;
    }
    heldAt = new WeakMap();
    tell();
    run();
  };

  doc.documentElement.classList.add(LOW_POWER_CLASS);
  const unwatch = watch(() => {
    stale = true;
    // At rest a change of the page is listed by one tick, which runs on if something moves.
    if (timer === undefined && kick === undefined && !doc.hidden) {
      kick = setTimeout(() => {
        kick = undefined;
        if (timer === undefined) run();
      }, 0);
    }
  });
  doc.addEventListener('visibilitychange', run);
  run();
  return {
    stop() {
      pause();
      clearTimeout(restTimer);
      clearTimeout(kick);
      unwatch();
      doc.removeEventListener('visibilitychange', run);
      doc.documentElement.classList.remove(LOW_POWER_CLASS);
    },
    attend(on: boolean) {
      if (on) {
        attended = true;
        clearTimeout(restTimer);
        restTimer = undefined;
        wake();
        return;
      }
      if (!attended) return;
      attended = false;
      restTimer = setTimeout(settle, restAfterMs);
    },
    resting: () => resting,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// The page's own clock (none on the full path), for the controller: it reports attention and
// reads the rest.
let pageClock: AnimationClock | null = null;
const pageListeners = new Set<() => void>();

export function setPageClock(clock: AnimationClock | null): void {
  pageClock = clock;
  clock?.subscribe(() => pageListeners.forEach((listener) => listener()));
}

export const pageRest = {
  attend(attended: boolean): void {
    pageClock?.attend(attended);
  },
  resting(): boolean {
    return pageClock?.resting() ?? false;
  },
  subscribe(listener: () => void): () => void {
    pageListeners.add(listener);
    return () => pageListeners.delete(listener);
  },
};
