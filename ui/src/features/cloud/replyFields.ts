// Readers of single fields of the cloud's replies: ids, counters and texts, each held to a
// range or a length; a value of the wrong kind reads as absent.
import { CLOUD_COUNTER_MAX } from '../../types/commands';
import { clamp, isFiniteNumber } from '../../types/numbers';
import { takeChars } from '../../types/text';

export { CLOUD_COUNTER_MAX };

// Names as the core keeps them, and the other short texts (user names, ids, times, themes).
export const NAME_CHARS = 36;
export const LABEL_CHARS = 64;

export const finiteNumber = (v: unknown): number | null => (isFiniteNumber(v) ? v : null);

// A positive whole number, given as a number or as decimal text (whole part taken); beyond the
// safe integers it is no id.
export function positiveWhole(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof n !== 'number' || !Number.isFinite(n)) return null;
  const whole = Math.trunc(n);
  return whole > 0 && Number.isSafeInteger(whole) ? whole : null;
}

// A number rounded and held to min..max; anything else is null.
export function wholeIn(v: unknown, min: number, max: number): number | null {
  const n = finiteNumber(v);
  return n === null ? null : clamp(Math.round(n), min, max);
}

// A counter of the pet's progress: rounded, at least `min`, at most the cloud's counter limit.
export const counter = (v: unknown, min: number): number | null => wholeIn(v, min, CLOUD_COUNTER_MAX);

// A text trimmed and cut to `max` characters; blank or not a text is null.
export function textIn(v: unknown, max: number): string | null {
  if (typeof v !== 'string') return null;
  const trimmed = takeChars(v.trim(), max).trim();
  return trimmed === '' ? null : trimmed;
}

// The plain values of a record (texts cut to `textChars`, finite numbers, booleans), the first
// `maxKeys` of them; nested records and lists are left out.
export function plainValues(v: unknown, maxKeys: number, textChars: number): Record<string, string | number | boolean> {
  const kept: Record<string, string | number | boolean> = {};
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return kept;
  let count = 0;
  for (const [key, value] of Object.entries(v)) {
    if (count >= maxKeys) break;
    const plain = typeof value === 'string' ? textIn(value, textChars) : typeof value === 'boolean' ? value : finiteNumber(value);
    if (plain === null) continue;
    kept[key] = plain;
    count += 1;
  }
  return kept;
}
