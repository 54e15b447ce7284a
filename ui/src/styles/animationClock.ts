// The low-power path's one clock. The style sheet holds every CSS animation paused under
// LOW_POWER_CLASS; a few times a second this clock sets each animation's time, all in the same
// tick, so every part keeps its keyframes, durations and easing and stays in phase with the
// others. It rests while the page is hidden. The animations are listed once and again only after
// the page's elements or their classes and attributes changed (an inline style or a filter's
// values never adds or ends one), and each one's end is read when it is listed, so a tick that
// moves nothing new costs only the time writes. A time is written only where it changes what the
// animation shows by half a device pixel or more (visibleMotion), so a slow motion draws fewer
// frames than a fast one and a tick that moves nothing visible draws none.
import { motionSampler, sameLook, type MotionSample } from './visibleMotion';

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

// `onTick` runs after each tick, with every animation set.
export function startAnimationClock(
  doc: ClockDocument = document,
  fps: number = LOW_POWER_FPS,
  now: () => number = () => performance.now(),
  onTick: () => void = () => {},
  watch: ChangeWatch = watchDocumentChanges,
  sampler: Sampler = sampleOnPage,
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
      const sample = sampler(animation);
      const item = { animation, start, end: finite ? end : Number.POSITIVE_INFINITY, done: finite && current >= end, sample, shown: null };
      listed.push(item);
    }
    stale = false;
  };

  const tick = () => {
    const t = now();
    if (stale) list(t);
    for (const item of listed) {
      if (item.done) continue;
      const time = Math.min(t - item.start, item.end);
      if (time >= item.end) item.done = true;
      if (item.sample && !item.done) {
        const look = item.sample(time);
        if (item.shown && sameLook(look, item.shown)) continue;
        item.shown = look;
      }
      item.animation.currentTime = time;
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
