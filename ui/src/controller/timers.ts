// Small timer helpers for the controller: a period that restarts when its conditions change,
// and (from types) a set of one-shot timeouts cleared together on unmount.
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

export { makeTimeouts, type Timeouts } from '../types/timeouts';
