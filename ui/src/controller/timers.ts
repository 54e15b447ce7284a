// Small timer helpers for the controller: a period that restarts when its conditions change
// (alone or for each of a list), and (from types) a set of one-shot timeouts cleared together on unmount.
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

export interface Periodic {
  active: boolean;
  periodMs: number;
  immediate: boolean;
  fn(): void;
}

// What restarts an entry's timer; empty while it is off.
const keyOf = (p: Periodic) => (p.active ? `${p.periodMs}:${p.immediate}` : '');

// usePeriodic for each entry of a list, from one hook: an entry's timer stops and starts anew
// on its own when its `active`, period or `immediate` changes; the others keep running.
export function usePeriodics(list: readonly Periodic[]): void {
  const latest = useRef(list);
  latest.current = list;
  const running = useRef(new Map<number, { key: string; id: ReturnType<typeof setInterval> }>());
  const keys = list.map(keyOf).join('|');
  useEffect(() => {
    const now = running.current;
    const list = latest.current;
    for (const [i, r] of now) {
      if (i < list.length) continue;
      clearInterval(r.id);
      now.delete(i);
    }
    list.forEach((p, i) => {
      const key = keyOf(p);
      const had = now.get(i);
      if ((had?.key ?? '') === key) return;
      if (had) clearInterval(had.id);
      now.delete(i);
      if (!p.active) return;
      if (p.immediate) p.fn();
      now.set(i, { key, id: setInterval(() => latest.current[i]?.fn(), p.periodMs) });
    });
  }, [keys]);
  useEffect(() => {
    const now = running.current;
    return () => {
      now.forEach((r) => clearInterval(r.id));
      now.clear();
    };
  }, []);
}

export { makeTimeouts, type Timeouts } from '../types/timeouts';
