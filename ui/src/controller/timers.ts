// Small timer helpers for the controller: a period that restarts when its conditions change,
// and a set of one-shot timeouts cleared together on unmount.
import { useEffect, useRef } from 'react';

// Runs `fn` every `periodMs` while `active` (and once at once when `immediate`). Changing
// `active`, the period or `immediate` stops the timer and starts it anew.
export function usePeriodic(active: boolean, periodMs: number, immediate: boolean, fn: () => void): void {
  const latest = useRef(fn);
  latest.current = fn;
  useEffect(() => {
    if (!active) return undefined;
    if (immediate) latest.current();
    const id = setInterval(() => latest.current(), periodMs);
    return () => clearInterval(id);
  }, [active, periodMs, immediate]);
}

export interface Timeouts {
  later(fn: () => void, ms: number): number;
  cancel(id: number | null | undefined): void;
  clearAll(): void;
}

export function makeTimeouts(): Timeouts {
  const pending = new Set<number>();
  return {
    later(fn, ms) {
      const id = window.setTimeout(() => {
        pending.delete(id);
        fn();
      }, ms);
      pending.add(id);
      return id;
    },
    cancel(id) {
      if (id === null || id === undefined) return;
      window.clearTimeout(id);
      pending.delete(id);
    },
    clearAll() {
      pending.forEach((id) => window.clearTimeout(id));
      pending.clear();
    },
  };
}
