// Colour and duration helpers for the avatar's seeded looks.
import { clamp } from '../types/numbers';

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export interface ColorAdjustment {
  hueShift?: number;
  saturationMul?: number;
  lightnessAdd?: number;
}

function parseHex(color: string): [number, number, number] {
  return [1, 3, 5].map((i) => parseInt(color.slice(i, i + 2), 16)) as [number, number, number];
}

function toHex(channels: readonly number[]): string {
  return `#${channels.map((c) => clamp(Math.round(c), 0, 255).toString(16).padStart(2, '0')).join('')}`;
}

function rgbToHsl(r: number, g: number, b: number): [number, number, number] {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return [h * 60, s, l];
}

function hueToChannel(p: number, q: number, t: number): number {
  let x = t;
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (x < 1 / 6) return p + (q - p) * 6 * x;
  if (x < 1 / 2) return q;
  if (x < 2 / 3) return p + (q - p) * (2 / 3 - x) * 6;
  return p;
}

function hslToRgb(h: number, s: number, l: number): [number, number, number] {
  if (s === 0) return [l * 255, l * 255, l * 255];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const k = h / 360;
  return [hueToChannel(p, q, k + 1 / 3) * 255, hueToChannel(p, q, k) * 255, hueToChannel(p, q, k - 1 / 3) * 255];
}

// Shifts hue, scales saturation and lifts lightness; a malformed colour counts as white.
export function adjustColor(color: string, adjustment: ColorAdjustment = {}): string {
  const trimmed = typeof color === 'string' ? color.trim() : '';
  const source = HEX_COLOR.test(trimmed) ? trimmed : '#ffffff';
  const [r, g, b] = parseHex(source);
  const [h, s, l] = rgbToHsl(r / 255, g / 255, b / 255);
  const hue = (((h + (adjustment.hueShift ?? 0)) % 360) + 360) % 360;
  const saturation = clamp(s * (adjustment.saturationMul ?? 1), 0, 1);
  const lightness = clamp(l + (adjustment.lightnessAdd ?? 0), 0, 1);
  return toHex(hslToRgb(hue, saturation, lightness));
}

// Linear mix of two colours by t; a malformed colour on either side leaves a unchanged.
export function mixColor(a: string, b: string, t: number): string {
  const left = typeof a === 'string' ? a.trim().toLowerCase() : '';
  const right = typeof b === 'string' ? b.trim().toLowerCase() : '';
  if (!HEX_COLOR.test(left) || !HEX_COLOR.test(right)) return a;
  const f = clamp(Number.isFinite(t) ? t : 0, 0, 1);
  const from = parseHex(left);
  const to = parseHex(right);
  return toHex(from.map((c, i) => c + (to[i] - c) * f));
}

const DURATION = /^(\d+(?:\.\d+)?|\.\d+)(ms|s)$/;

// Divides a CSS duration by the multiplier (bounded to 0.72..2.4): larger is faster.
export function scaleDuration(duration: string, multiplier: number): string {
  const match = DURATION.exec(duration.trim());
  if (!match) return duration;
  const value = Number(match[1]);
  if (!(value > 0)) return duration;
  const factor = clamp(Number.isFinite(multiplier) ? multiplier : 1, 0.72, 2.4);
  const scaled = value / factor;
  if (match[2] === 'ms') return `${Math.round(scaled)}ms`;
  return `${Math.round(scaled * 100) / 100}s`;
}
