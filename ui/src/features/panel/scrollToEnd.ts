// Keeps a thread list at its end. A change of `key` scrolls it smoothly to its end on the next
// frame. From then on it follows its end whenever the end moves, however late that comes (cards
// laid out at their real height only once they come into view, pictures loading, the panel
// resized), and goes to the end again when a view that covered it closes, until the person
// scrolls up on purpose. Back at the end by their own hand, or with the next change of `key`, it
// follows again.
import { useEffect, useRef, type RefObject } from 'react';

// How long after a change a smooth scroll that came to rest short of the end is started again.
export const SETTLE_MS = 1_500;
// Frames without movement that end a smooth scroll.
const STILL_FRAMES = 2;
const AT_END_PX = 4;
// A scroll up this soon after the person's wheel, key or touch is theirs.
const PERSON_MS = 800;
const UP_KEYS = new Set(['ArrowUp', 'PageUp', 'Home']);

const gapToEnd = (el: HTMLElement) => el.scrollHeight - el.clientHeight - el.scrollTop;
const toEnd = (el: HTMLElement, behavior: ScrollBehavior) => el.scrollTo?.({ top: el.scrollHeight, behavior });

export function useScrollToEnd(ref: RefObject<HTMLElement>, key: readonly unknown[], covered = false): void {
  // Whether the list follows its end: the person has not scrolled up since the last change.
  const follow = useRef(true);

  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    let lastTop = el.scrollTop;
    let personAt = Number.NEGATIVE_INFINITY;
    let pointerHeld = false;
    const person = () => {
      personAt = performance.now();
    };
    const onWheel = (e: WheelEvent) => {
      person();
      if (e.deltaY < 0) follow.current = false;
    };
    const onKey = (e: KeyboardEvent) => {
      person();
      if (UP_KEYS.has(e.key) || (e.key === ' ' && e.shiftKey)) follow.current = false;
    };
    const onPointerDown = () => {
      pointerHeld = true;
    };
    const onPointerUp = () => {
      pointerHeld = false;
    };
    const onScroll = () => {
      const top = el.scrollTop;
      if (gapToEnd(el) <= AT_END_PX) follow.current = true;
      else if (top < lastTop && (pointerHeld || performance.now() - personAt < PERSON_MS)) follow.current = false;
      lastTop = top;
    };
    // The end moved: the list follows it while it may.
    const onResize = () => {
      if (follow.current && gapToEnd(el) > 1) toEnd(el, 'auto');
    };
    const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(onResize);
    const cards = typeof MutationObserver === 'undefined' || !sizes ? null : new MutationObserver((records) => {
      for (const r of records) r.addedNodes.forEach((n) => n instanceof Element && sizes.observe(n));
    });
    sizes?.observe(el);
    for (const child of Array.from(el.children)) sizes?.observe(child);
    cards?.observe(el, { childList: true });
    el.addEventListener('scroll', onScroll, { passive: true });
    el.addEventListener('wheel', onWheel, { passive: true });
    el.addEventListener('keydown', onKey);
    el.addEventListener('touchstart', person, { passive: true });
    el.addEventListener('pointerdown', onPointerDown, { passive: true });
    window.addEventListener('pointerup', onPointerUp, true);
    window.addEventListener('pointercancel', onPointerUp, true);
    el.addEventListener('load', onResize, true);
    return () => {
      sizes?.disconnect();
      cards?.disconnect();
      el.removeEventListener('scroll', onScroll);
      el.removeEventListener('wheel', onWheel);
      el.removeEventListener('keydown', onKey);
      el.removeEventListener('touchstart', person);
      el.removeEventListener('pointerdown', onPointerDown);
      window.removeEventListener('pointerup', onPointerUp, true);
      window.removeEventListener('pointercancel', onPointerUp, true);
      el.removeEventListener('load', onResize, true);
    };
  }, [ref]);

  // A view that covered the list closed: back to the end unless the person left it.
  useEffect(() => {
    const el = ref.current;
    if (covered || !el || !follow.current) return undefined;
    const frame = window.requestAnimationFrame(() => {
      if (follow.current) toEnd(el, 'auto');
    });
    return () => window.cancelAnimationFrame(frame);
  }, [ref, covered]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    follow.current = true;
    const until = performance.now() + SETTLE_MS;
    let frame = 0;
    let lastTop = Number.NaN;
    let still = 0;
    let started = false;
    const step = () => {
      if (!follow.current) return;
      if (gapToEnd(el) > 1) {
        still = el.scrollTop === lastTop ? still + 1 : 0;
        lastTop = el.scrollTop;
        // First the scroll itself; later a scroll that came to rest short of an end that moved.
        if (!started || still >= STILL_FRAMES) {
          started = true;
          still = 0;
          toEnd(el, 'smooth');
        }
      }
      if (performance.now() < until) frame = window.requestAnimationFrame(step);
    };
    frame = window.requestAnimationFrame(step);
    return () => window.cancelAnimationFrame(frame);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's key is the dependency list; ref is a ref object, the same on every render
  }, key);
}
