// The page's garbage is collected as the pet comes to rest, at most once in HEAP_RELEASE_EVERY_MS,
// rather than whenever V8 next wants room: a moment when nothing moves. The shell's engine
// switches give the page `gc()`; where there is none (a browser, the tests) nothing is done.
export const HEAP_RELEASE_EVERY_MS = 10 * 60_000;

export interface Rest {
  resting(): boolean;
  subscribe(listener: () => void): () => void;
}

const engineCollect = (): (() => void) | undefined => {
  const gc = (globalThis as { gc?: unknown }).gc;
  return typeof gc === 'function' ? (gc as () => void) : undefined;
};

export function releaseHeapAtRest(rest: Rest, collect = engineCollect(), now: () => number = Date.now): () => void {
  if (!collect) return () => {};
  let last = -Infinity;
  return rest.subscribe(() => {
    if (!rest.resting() || now() - last < HEAP_RELEASE_EVERY_MS) return;
    last = now();
    collect();
  });
}
