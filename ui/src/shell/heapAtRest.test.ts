import { describe, expect, test, vi } from 'vitest';
import { HEAP_RELEASE_EVERY_MS, releaseHeapAtRest } from './heapAtRest';

function fakeRest() {
  const listeners = new Set<() => void>();
  let resting = false;
  return {
    resting: () => resting,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(value: boolean) {
      resting = value;
      listeners.forEach((l) => l());
    },
  };
}

describe('releaseHeapAtRest', () => {
  test('collects on a rest, not on the wake, and not again within the interval', () => {
    const rest = fakeRest();
    const collect = vi.fn();
    let t = 1_000;
    releaseHeapAtRest(rest, collect, () => t);
    rest.set(true);
    expect(collect).toHaveBeenCalledTimes(1);
    rest.set(false);
    t += HEAP_RELEASE_EVERY_MS - 1;
    rest.set(true);
    expect(collect).toHaveBeenCalledTimes(1);
    rest.set(false);
    t += 1;
    rest.set(true);
    expect(collect).toHaveBeenCalledTimes(2);
  });

  test('without the engine\'s collector it listens to nothing', () => {
    const rest = fakeRest();
    const subscribe = vi.spyOn(rest, 'subscribe');
    releaseHeapAtRest(rest, undefined)();
    expect(subscribe).not.toHaveBeenCalled();
  });
});
