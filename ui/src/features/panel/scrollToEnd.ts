// Keeps a thread list at its end: a smooth scroll on the next frame whenever `key` changes, then
// on to the end again while the end moves (cards laid out at their real height only once they
// come into view, pictures loading), until the person scrolls the list themselves.
import { useEffect, useRef, type RefObject } from 'react';

// How long after a change the list follows its moving end.
export const SETTLE_MS = 1_500;
// Frames without movement that end a smooth scroll.
const STILL_FRAMES = 2;
const AT_END_PX = 4;

const gapToEnd = (el: HTMLElement) => el.scrollHeight - el.clientHeight - el.scrollTop;
const PERSON_SCROLLS = ['wheel', 'touchstart', 'keydown', 'pointerdown'] as const;

export function useScrollToEnd(ref: RefObject<HTMLElement>, key: readonly unknown[]): void {
  // Whether the list sat at its end at the last scroll: a picture loading later keeps it there.
  const atEnd = useRef(true);

  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const onScroll = () => {
      atEnd.current = gapToEnd(el) <= AT_END_PX;
    };
    const onLoad = (e: Event) => {
      if (atEnd.current && e.target instanceof HTMLImageElement) el.scrollTo?.({ top: el.scrollHeight, behavior: 'smooth' });
    };
    el.addEventListener('scroll', onScroll, { passive: true });
    el.addEventListener('load', onLoad, true);
    return () => {
      el.removeEventListener('scroll', onScroll);
      el.removeEventListener('load', onLoad, true);
    };
  }, [ref]);

  useEffect(() => {
    const el = ref.current;
    if (!el) return undefined;
    const until = performance.now() + SETTLE_MS;
    let frame = 0;
    let lastTop = Number.NaN;
    let still = 0;
    let started = false;
    const stop = () => {
      window.cancelAnimationFrame(frame);
      for (const name of PERSON_SCROLLS) el.removeEventListener(name, stop);
    };
    const step = () => {
      if (gapToEnd(el) > 1) {
        still = el.scrollTop === lastTop ? still + 1 : 0;
        lastTop = el.scrollTop;
        // First the scroll itself; later a scroll that came to rest short of an end that moved.
        if (!started || still >= STILL_FRAMES) {
          started = true;
          still = 0;
          el.scrollTo?.({ top: el.scrollHeight, behavior: 'smooth' });
        }
      }
      if (performance.now() < until) frame = window.requestAnimationFrame(step);
      else stop();
    };
    for (const name of PERSON_SCROLLS) el.addEventListener(name, stop, { passive: true });
    frame = window.requestAnimationFrame(step);
    return stop;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's key is the dependency list; ref is a ref object, the same on every render
  }, key);
}
