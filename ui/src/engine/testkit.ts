// Helpers for the engine's tests: a clock that only moves when told, seeded dice, stored states.
import { resetEngineSeams, setEngineSeams } from './clock';
import { setEngineStorage } from './storage';
import { BrowserEngineState, STORAGE_KEY, defaultState } from './state';

export const HOUR_MS = 3_600_000;
export const MINUTE_MS = 60_000;

export interface FakeClock {
  t: number;
  advance(ms: number): void;
}

export function seededDice(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let x = Math.imul(a ^ (a >>> 15), 1 | a);
    x = (x + Math.imul(x ^ (x >>> 7), 61 | x)) ^ x;
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
}

export function installFakeClock(startMs: number, seed = 7): FakeClock {
  const clock: FakeClock = {
    t: startMs,
    advance(ms: number) {
      clock.t += ms;
    },
  };
  setEngineSeams({ now: () => clock.t, random: seededDice(seed) });
  return clock;
}

export function uninstallFakes(): void {
  resetEngineSeams();
  setEngineStorage(null);
  localStorage.clear();
}

// Stores a default state changed by `edit`, as if an earlier session had saved it.
export function storeState(nowMs: number, edit: (state: BrowserEngineState) => void = () => {}): BrowserEngineState {
  const state = defaultState(nowMs);
  edit(state);
  localStorage.setItem(STORAGE_KEY, JSON.stringify(state));
  return state;
}

export function storedState(): BrowserEngineState {
  const text = localStorage.getItem(STORAGE_KEY);
  if (text === null) throw new Error('nothing stored');
  return JSON.parse(text) as BrowserEngineState;
}

export function iso(ms: number): string {
  return new Date(ms).toISOString();
}

// A fixed local time (the pet's hours come from the system's time zone).
export function localTime(hour: number, minute = 0, day = 10): number {
  return new Date(2024, 5, day, hour, minute, 0, 0).getTime();
}
