// The lines of the pet's own life: idle lines, long-online reminders, random moves and the end
// of a meal or a rest, and the pick of a random action. Pure apart from the random source.
import { fill, t } from '../../types/language';
import { clamp } from '../../types/numbers';
import { ACTIVITY_END_LINES } from './activityEndLines';
import type { LineMemory } from './chooser';
import { IDLE_CLOSERS, IDLE_OPENERS, IDLE_PREFIXES, IDLE_SPARKLES, IDLE_VIBES } from './idleLines';
import { PERFORMANCE_KINDS, type RandomActionKind, type RandomMoveKind } from './lines';
import { LONG_ONLINE_LINES } from './longOnlineLines';
import type { Random } from './performance';
import { RANDOM_ACTION_LINES } from './randomActionLines';

const int = (random: Random, n: number) => Math.floor(random() * Math.max(1, n));
const pick = <T>(list: readonly T[], random: Random): T => list[int(random, list.length)];
const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();
const fourDigits = (now: number) => String(now).slice(-4);

export function chooseIdleLine(input: { language: string; name: string; user: string }, memory: LineMemory, random: Random, now: number): string {
  const lang = input.language;
  for (let i = 0; i < 640; i += 1) {
    const parts = [pick(t(IDLE_OPENERS, lang), random), pick(t(IDLE_VIBES, lang), random), pick(t(IDLE_CLOSERS, lang), random)];
    if (random() < 0.42) parts.unshift(pick(t(IDLE_PREFIXES, lang), random));
    if (random() < 0.54) parts.push(`(${pick(t(IDLE_SPARKLES, lang), random)})`);
    const text = fill(collapse(parts.join(' ')), { name: input.name, user: input.user });
    if (Array.from(text).length > 220) continue;
    const key = ['idle', lang, text.toLowerCase()].join(':');
    if (memory.has(key)) continue;
    memory.add(key);
    return text;
  }
  return t(
    {
      id: `${input.name} masih di sini bareng kamu, ${input.user}. Mode cek kabar kecil. (${fourDigits(now)})`,
      en: `${input.name} is still here with you, ${input.user}. Tiny check-in mode. (${fourDigits(now)})`,
    },
    lang,
  );
}

export const IDLE_EMOTIONS = ['curious', 'calm', 'playful', 'happy', 'proud', 'excited', 'surprised', 'confused'] as const;

// Never the emotion of the previous idle line: a repeat moves 1..7 places on, cyclically.
export function idleEmotion(previous: string | null, random: Random): string {
  const n = IDLE_EMOTIONS.length;
  let i = int(random, n);
  if (IDLE_EMOTIONS[i] === previous) i = (i + 1 + int(random, 7)) % n;
  return IDLE_EMOTIONS[i];
}

// Whole hours online, at least 2 (the reminder is due after two).
export const hoursOnline = (since: number, now: number) => Math.max(2, Math.floor((now - since) / 3_600_000));

export function chooseLongOnlineLine(
  input: { language: string; user: string; companion: string; hours: number },
  memory: LineMemory,
  random: Random,
  now: number,
): string {
  const lang = input.language;
  const hours = String(input.hours);
  for (let i = 0; i < 120; i += 1) {
    const text = collapse(fill(pick(t(LONG_ONLINE_LINES, lang), random), { user: input.user, companion: input.companion, hours }));
    const key = ['long-online', lang, text.toLowerCase()].join(':');
    if (memory.has(key)) continue;
    memory.add(key);
    return text;
  }
  return t(
    {
      id: `${input.user}, sudah ${hours} jam online. Istirahat singkat 2 menit dulu ya. (${fourDigits(now)})`,
      en: `${input.user}, ${hours} hour(s) online now. Take a short 2-minute break first. (${fourDigits(now)})`,
    },
    lang,
  );
}

export interface MoveSpec {
  minDurationMs: number;
  maxDurationMs: number;
  emotionPool: readonly string[];
}

export const MOVES: Readonly<Record<RandomMoveKind, MoveSpec>> = {
  zigzag: { minDurationMs: 4_400, maxDurationMs: 6_600, emotionPool: ['playful', 'excited', 'curious', 'happy'] },
  diagonal: { minDurationMs: 4_200, maxDurationMs: 6_200, emotionPool: ['excited', 'curious', 'playful', 'happy'] },
  bounce: { minDurationMs: 3_800, maxDurationMs: 5_600, emotionPool: ['happy', 'playful', 'excited', 'proud'] },
  tilt: { minDurationMs: 4_200, maxDurationMs: 6_400, emotionPool: ['curious', 'playful', 'happy'] },
  orbit: { minDurationMs: 4_600, maxDurationMs: 7_000, emotionPool: ['excited', 'playful', 'curious', 'proud'] },
};

const BASE_ACTIONS: readonly RandomActionKind[] = ['diagonal', 'zigzag', 'bounce', 'tilt', 'orbit', 'diagonal', 'zigzag', 'bounce', 'dance', 'sing', 'sing_dance', 'spin', 'trick_show'];

export const isPerformanceAction = (kind: RandomActionKind): boolean => (PERFORMANCE_KINDS as readonly string[]).includes(kind);

// The weighted list of random actions for tier `tier`, variety `v` and intensity `a` (clamped).
export function randomActionCandidates(tier: number, variety: number, intensity: number): RandomActionKind[] {
  const v = clamp(variety, 0, 4.2);
  const a = clamp(intensity, 1, 3.4);
  const list: RandomActionKind[] = [...BASE_ACTIONS];
  if (tier >= 1) list.push('spin', 'dance');
  if (tier >= 2) list.push('trick_show', 'sing');
  if (tier >= 4) list.push('spin', 'orbit', 'bounce', 'dance', 'sing_dance');
  if (tier >= 7) list.push('trick_show', 'diagonal', 'zigzag', 'sing', 'sing_dance');
  if (tier >= 10 || v >= 1.8) list.push('spin', 'trick_show', 'sing_dance', 'orbit', 'bounce');
  if (tier >= 15 || v >= 2.6) list.push('spin', 'spin', 'trick_show', 'sing_dance', 'dance', 'sing');
  if (a >= 2.2) list.push('spin', 'trick_show');
  return list;
}

export function pickRandomAction(candidates: readonly RandomActionKind[], last: RandomActionKind | null, random: Random): RandomActionKind {
  const others = candidates.filter((k) => k !== last);
  return pick(others.length > 0 ? others : candidates, random);
}

// A line of the action, never the last one said: a repeat moves 1..count-1 places on.
export function randomActionLine(kind: RandomActionKind, language: string, name: string, last: string | null, random: Random): string {
  const lines = t(RANDOM_ACTION_LINES[kind], language).map((l) => fill(l, { name }));
  let i = int(random, lines.length);
  if (lines[i] === last && lines.length > 1) i = (i + 1 + int(random, lines.length - 1)) % lines.length;
  return lines[i];
}

// How long a move lasts, stretched by flamboyance `f` and intensity `a` (clamped 1..3.4).
export function moveDurationMs(kind: RandomMoveKind, flamboyance: number, intensity: number, random: Random): number {
  const m = MOVES[kind];
  const a = clamp(intensity, 1, 3.4);
  return Math.round((m.minDurationMs + int(random, m.maxDurationMs - m.minDurationMs + 1)) * (1 + flamboyance * 0.42 + Math.max(0, a - 1) * 0.1));
}

// The wait before the next random action after a performance of `kind` or a move of `moveMs`.
export function nextRandomActionWaitMs(kind: RandomActionKind, intensity: number, random: Random, moveMs = 0): number {
  const a = clamp(intensity, 1, 3.4);
  if (kind === 'sing_dance' || kind === 'trick_show') return Math.round((46_000 + int(random, 34_000)) / Math.max(1, 0.85 + a * 0.08));
  if (isPerformanceAction(kind)) return Math.round((36_000 + int(random, 24_000)) / Math.max(1, 0.88 + a * 0.07));
  return moveMs + Math.round((16_000 + int(random, 11_000)) / Math.max(1, 0.9 + a * 0.08));
}

// The line after a meal or a rest, not the same as the last thing the pet said.
export function activityEndLine(
  input: { language: string; name: string; activity: 'feeding' | 'resting'; conversationCount: number; bond: number; lastAssistant: string | null },
  now: number,
): string {
  const lines = t(ACTIVITY_END_LINES[input.activity], input.language).map((l) => fill(l, { name: input.name }));
  const seed = now + 7 * 19 + 6 * 11 + input.conversationCount * 13 + input.bond * 7;
  let index = Math.abs(seed) % 6;
  if (lines[index] === input.lastAssistant?.trim()) index = (index + 1 + (Math.abs((seed | 0) >> 5) % 5)) % 6;
  return lines[index];
}
