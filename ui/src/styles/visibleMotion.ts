// What an animation shows at a time, as numbers in device pixels (or colour levels for
// opacity), read from its keyframes: two times whose numbers differ by under half a unit draw
// the same pixels. Only what the low-power clock meets in most frames is read (opacity and
// transforms of translations, rotations and scales, lengths in px, angles in deg, custom
// properties and sums in calc()); any other animation has no sampler and is always drawn.
import { cubicBezier, easeInOut } from '../types/easing';
import { transformFunctions } from './transformList';

export type MotionSample = (time: number) => number[];

// Device pixels per unit of what an animation moves.
export interface MotionScale {
  px: number;
  deg: number;
  // A scale factor's unit: its element's size.
  factor: number;
}

interface Frame {
  offset: number;
  values: number[];
  // Units of `values`, the same in every frame.
  units: string[];
  easing: (x: number) => number;
}

const NUMBER = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(px|deg|)$/i;

const EASINGS: Record<string, (x: number) => number> = {
  linear: (x) => x,
  ease: cubicBezier(0.25, 0.1, 0.25, 1),
  'ease-in': cubicBezier(0.42, 0, 1, 1),
  'ease-out': cubicBezier(0, 0, 0.58, 1),
  'ease-in-out': easeInOut,
};

function easing(text: string | undefined): ((x: number) => number) | null {
  const name = (text ?? 'linear').trim();
  if (EASINGS[name]) return EASINGS[name];
  const m = /^cubic-bezier\(([^)]*)\)$/.exec(name);
  const p = m?.[1].split(',').map(Number);
  return p && p.length === 4 && p.every(Number.isFinite) ? cubicBezier(p[0], p[1], p[2], p[3]) : null;
}

// Splits `text` at top-level separators (`sep`), outside parentheses.
function splitTop(text: string, sep: RegExp): string[] {
  const parts: string[] = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '(') depth++;
    else if (c === ')') depth--;
    else if (depth === 0 && sep.test(c)) {
      parts.push(text.slice(from, i));
      from = i + 1;
    }
  }
  parts.push(text.slice(from));
  return parts.map((p) => p.trim()).filter((p) => p !== '');
}

type Quantity = { value: number; unit: string };

// A length, an angle or a number: a literal, var() or a calc() of sums and products by numbers.
function quantity(text: string, custom: (name: string) => string): Quantity | null {
  const t = text.trim();
  const literal = NUMBER.exec(t);
  if (literal) return { value: Number(literal[1]), unit: literal[2].toLowerCase() };
  const v = /^var\(\s*(--[\w-]+)\s*(?:,(.*))?\)$/s.exec(t);
  if (v) {
    const own = custom(v[1]).trim();
    return quantity(own !== '' ? own : (v[2] ?? ''), custom);
  }
  const calc = /^calc\((.*)\)$/s.exec(t) ?? /^\((.*)\)$/s.exec(t);
  if (!calc) return null;
  // Terms joined by + and - (with spaces around them, as CSS wants).
  const tokens = calc[1].split(/\s+([+-])\s+/);
  let sum: Quantity | null = null;
  for (let i = 0; i < tokens.length; i += 2) {
    const factors = splitTop(tokens[i], /\*/).map((f) => quantity(f, custom));
    if (factors.some((f) => f === null)) return null;
    const term = (factors as Quantity[]).reduce((a, b) => {
      if (a.unit !== '' && b.unit !== '') return { value: Number.NaN, unit: '' };
      return { value: a.value * b.value, unit: a.unit || b.unit };
    });
    if (!Number.isFinite(term.value)) return null;
    const signed = tokens[i - 1] === '-' ? -term.value : term.value;
    if (sum === null) sum = { value: signed, unit: term.unit };
    else if (sum.unit === term.unit || term.value === 0 || sum.value === 0) sum = { value: sum.value + signed, unit: sum.unit || term.unit };
    else return null;
  }
  return sum;
}

// Each transform function as the numbers it interpolates by: translations as x and y, so that
// translate(0px) and translateY(-9px) are one list, as the engine reads them.
const TRANSFORMS: Record<string, (qs: Quantity[]) => { name: string; args: Quantity[] } | null> = {
  translate: (qs) => (qs.length === 1 ? { name: 'translate', args: [qs[0], { value: 0, unit: 'px' }] } : qs.length === 2 ? { name: 'translate', args: qs } : null),
  translatex: (qs) => (qs.length === 1 ? { name: 'translate', args: [qs[0], { value: 0, unit: 'px' }] } : null),
  translatey: (qs) => (qs.length === 1 ? { name: 'translate', args: [{ value: 0, unit: 'px' }, qs[0]] } : null),
  rotate: (qs) => (qs.length === 1 ? { name: 'rotate', args: qs } : null),
  scale: (qs) => (qs.length === 1 ? { name: 'scale', args: [qs[0], qs[0]] } : qs.length === 2 ? { name: 'scale', args: qs } : null),
};
const IDENTITY: Record<string, number> = { translate: 0, rotate: 0, scale: 1 };

interface Reading {
  units: string[];
  values: number[];
  // The function of each number (the list's shape).
  names: string[];
}

// A transform or opacity as numbers with their units; null where it is not read.
function reading(property: string, text: string, custom: (name: string) => string): Reading | null {
  const out: Reading = { units: [], values: [], names: [] };
  if (property === 'opacity') {
    const q = quantity(text, custom);
    if (!q || q.unit !== '') return null;
    return { units: ['level'], values: [q.value * 255], names: ['opacity'] };
  }
  if (property !== 'transform') return null;
  const functions = transformFunctions(text);
  if (!functions) return null;
  for (const fn of functions) {
    const make = TRANSFORMS[fn.name];
    if (!make) return null;
    const args = splitTop(fn.args, /,/).map((a) => quantity(a, custom));
    if (args.some((a) => a === null)) return null;
    const f = make(args as Quantity[]);
    if (!f) return null;
    for (const q of f.args) {
      const unit = f.name === 'scale' ? (q.unit === '' ? 'factor' : '?') : q.value === 0 && q.unit === '' ? (f.name === 'rotate' ? 'deg' : 'px') : q.unit;
      if (unit !== (f.name === 'rotate' ? 'deg' : f.name === 'scale' ? 'factor' : 'px')) return null;
      out.units.push(unit);
      out.values.push(q.value);
      out.names.push(f.name);
    }
  }
  return out;
}

// Members of a keyframe that are not animated properties.
const NOT_PROPERTIES = ['offset', 'computedOffset', 'easing', 'composite'];

// The sampler of `animation`'s effect, or null where its keyframes are not read.
export function motionSampler(animation: Animation, scale: MotionScale, custom: (name: string) => string): MotionSample | null {
  const effect = animation.effect as KeyframeEffect | null;
  if (!effect || typeof effect.getKeyframes !== 'function') return null;
  const timing = effect.getComputedTiming();
  const duration = Number(timing.duration);
  const delay = Number(timing.delay ?? 0);
  const iterations = Number(timing.iterations ?? 1);
  const direction = timing.direction ?? 'normal';
  if (!(duration > 0) || !Number.isFinite(delay)) return null;
  const keyframes = effect.getKeyframes();
  if (keyframes.length < 2) return null;
  const properties = Object.keys(keyframes[0]).filter((k) => !NOT_PROPERTIES.includes(k));
  const readings: Reading[][] = [];
  const eases: ((x: number) => number)[] = [];
  for (const k of keyframes) {
    const keys = Object.keys(k).filter((key) => !NOT_PROPERTIES.includes(key));
    if (keys.length !== properties.length || keys.some((key) => !properties.includes(key))) return null;
    const ease = easing(k.easing);
    if (!ease) return null;
    eases.push(ease);
    const row: Reading[] = [];
    for (const p of properties) {
      const r = reading(p, String(k[p]), custom);
      if (!r) return null;
      row.push(r);
    }
    readings.push(row);
  }
  const frames: Frame[] = keyframes.map((k, i) => ({ offset: Number(k.computedOffset ?? k.offset), values: [], units: [], easing: eases[i] }));
  for (let p = 0; p < properties.length; p++) {
    // Frames interpolate number by number only where they list the same functions; `none`
    // stands for the others' list at rest.
    const shaped = readings.map((row) => row[p]).find((r) => r.names.length > 0);
    const shape = shaped?.names.join(' ') ?? '';
    for (let i = 0; i < frames.length; i++) {
      let r = readings[i][p];
      if (r.names.length === 0 && shaped) r = { ...shaped, values: shaped.names.map((n) => IDENTITY[n]) };
      if (r.names.join(' ') !== shape) return null;
      frames[i].values.push(...r.values);
      frames[i].units.push(...r.units);
    }
  }
  const weights = frames[0].units.map((u) => (u === 'level' ? 1 : scale[u as keyof MotionScale]));
  return (time) => {
    const local = Math.max(0, time - delay);
    const done = Number.isFinite(iterations) ? Math.min(local / duration, iterations) : local / duration;
    let iteration = Math.floor(done);
    let progress = done - iteration;
    if (progress === 0 && done > 0 && done >= iterations) {
      iteration -= 1;
      progress = 1;
    }
    const reverse = direction === 'reverse' || (direction === 'alternate' && iteration % 2 === 1) || (direction === 'alternate-reverse' && iteration % 2 === 0);
    if (reverse) progress = 1 - progress;
    let i = 0;
    while (i < frames.length - 2 && frames[i + 1].offset <= progress) i++;
    const a = frames[i];
    const b = frames[i + 1];
    const span = b.offset - a.offset;
    const x = span > 0 ? a.easing(Math.min(1, Math.max(0, (progress - a.offset) / span))) : 1;
    return a.values.map((v, n) => (v + (b.values[n] - v) * x) * weights[n]);
  };
}

// Whether two samples draw the same pixels.
export function sameLook(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) < 0.5);
}
