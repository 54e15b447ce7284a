// The engine's clock and dice. Tests replace them; everything in the engine reads the time and
// draws random numbers only through these two functions.

export interface EngineSeams {
  now: () => number; // milliseconds since the epoch
  random: () => number; // uniform in [0, 1)
}

const defaults: EngineSeams = {
  now: () => Date.now(),
  random: () => Math.random(),
};

let seams: EngineSeams = { ...defaults };

export function engineNow(): number {
  return seams.now();
}

export function engineRandom(): number {
  return seams.random();
}

export function setEngineSeams(next: Partial<EngineSeams>): void {
  seams = { ...seams, ...next };
}

export function resetEngineSeams(): void {
  seams = { ...defaults };
}

export function isoAt(ms: number): string {
  return new Date(ms).toISOString();
}

// Milliseconds of an RFC 3339 text, or null when it is blank or unreadable.
export function parseTime(text: unknown): number | null {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const ms = Date.parse(trimmed);
  return Number.isFinite(ms) ? ms : null;
}

// Whole seconds from `from` to `to`, truncated toward zero.
export function wholeSeconds(fromMs: number, toMs: number): number {
  return Math.trunc((toMs - fromMs) / 1000);
}
