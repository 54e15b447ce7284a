// Performances: the table of kinds, the emotion sequence built for one, the play pick and the
// play line. Pure apart from the random source passed in.
import type { EvolutionPerformance } from '../../avatar/evolution';
import { fnv1a32 } from '../../avatar/seededRandom';
import { fill, t } from '../../types/language';
import { clamp } from '../../types/numbers';
import type { PerformanceKind } from './lines';
import { PERFORMANCE_FINISH_LINES, PERFORMANCE_START_LINES, PLAY_CLOSERS, PLAY_LINES } from './performanceLines';

export type Random = () => number;
const int = (random: Random, n: number) => Math.floor(random() * Math.max(1, n));

export interface PerformanceSpec {
  pool: string[];
  minStepMs: number;
  maxStepMs: number;
  minLength: number;
  maxLength: number;
  speakingChance: number;
  baseMs: number;
  label: string;
}

export const PERFORMANCES: Readonly<Record<PerformanceKind, PerformanceSpec>> = {
  dance: { pool: ['playful', 'excited', 'happy', 'curious', 'proud', 'surprised'], minStepMs: 300, maxStepMs: 430, minLength: 8, maxLength: 14, speakingChance: 0, baseMs: 14_000, label: 'dancing' },
  sing: { pool: ['speaking', 'happy', 'excited', 'playful', 'curious', 'proud'], minStepMs: 250, maxStepMs: 360, minLength: 10, maxLength: 16, speakingChance: 0.3, baseMs: 15_000, label: 'singing' },
  sing_dance: { pool: ['speaking', 'playful', 'excited', 'happy', 'curious', 'proud', 'surprised'], minStepMs: 240, maxStepMs: 340, minLength: 12, maxLength: 18, speakingChance: 0.24, baseMs: 18_500, label: 'performing' },
  spin: { pool: ['excited', 'surprised', 'playful', 'happy', 'curious', 'proud'], minStepMs: 180, maxStepMs: 280, minLength: 12, maxLength: 18, speakingChance: 0, baseMs: 17_000, label: 'spinning' },
  trick_show: { pool: ['speaking', 'excited', 'surprised', 'playful', 'happy', 'proud', 'curious'], minStepMs: 190, maxStepMs: 300, minLength: 14, maxLength: 22, speakingChance: 0.18, baseMs: 20_500, label: 'showtime' },
};

const FALLBACK: Readonly<Record<PerformanceKind, string[]>> = {
  sing: ['speaking', 'happy', 'excited', 'playful', 'speaking'],
  dance: ['playful', 'excited', 'happy', 'curious', 'proud'],
  spin: ['excited', 'surprised', 'playful', 'excited', 'happy'],
  sing_dance: ['speaking', 'excited', 'playful', 'happy', 'speaking'],
  trick_show: ['speaking', 'excited', 'playful', 'happy', 'speaking'],
};

export interface Sequence {
  steps: string[];
  stepMs: number;
  fingerprint: string;
  audioSeed: number;
}

const STARTS_SPEAKING: ReadonlySet<PerformanceKind> = new Set(['sing', 'sing_dance', 'trick_show']);
const ENDS_SPEAKING: ReadonlySet<PerformanceKind> = new Set(['sing', 'sing_dance']);

// A sequence whose fingerprint is not among the recent ones of its kind.
export function buildSequence(kind: PerformanceKind, perf: EvolutionPerformance, recent: readonly string[], random: Random): Sequence {
  const spec = PERFORMANCES[kind];
  const o = clamp(perf.speedMultiplier, 0.75, 1.8);
  const s = clamp(perf.activityIntensity, 1, 3.6);
  const c = clamp(perf.actionVarietyBoost, 0, 4);
  const l = clamp(Math.floor(perf.sequenceBonus), 0, 22);
  const u = Math.floor(perf.seedBias);
  const d = Math.max(120, Math.round(spec.minStepMs / (o * (0.94 + s * 0.06))));
  const e = Math.max(d + 8, Math.round(spec.maxStepMs / o));
  const firstOther = spec.pool.find((x) => x !== 'speaking') ?? 'happy';
  for (let attempt = 0; attempt < 42; attempt += 1) {
    const stepMs = d + int(random, Math.max(0, e - d) + 1);
    const length =
      spec.minLength + int(random, spec.maxLength - spec.minLength + 1) + (l > 0 ? int(random, l + 1) : 0) + int(random, Math.max(1, Math.round(c)) + 1) - 1;
    const steps = [STARTS_SPEAKING.has(kind) ? 'speaking' : spec.pool[int(random, spec.pool.length)]];
    let guard = 0;
    while (steps.length < length && guard < 400) {
      guard += 1;
      let next = spec.pool[int(random, spec.pool.length)];
      if (next === 'speaking' && random() >= spec.speakingChance) next = firstOther;
      if (next === steps[steps.length - 1]) continue;
      steps.push(next);
    }
    if (ENDS_SPEAKING.has(kind) && steps[steps.length - 1] !== 'speaking') steps.push('speaking');
    const fingerprint = [kind, stepMs, steps.length, steps.join('-')].join('|');
    if (!recent.includes(fingerprint)) return { steps, stepMs, fingerprint, audioSeed: fnv1a32(`${fingerprint}|${u}`) };
  }
  const steps = FALLBACK[kind];
  const stepMs = spec.minStepMs + Math.round((spec.maxStepMs - spec.minStepMs) / 2);
  const fingerprint = [kind, stepMs, steps.join('-')].join('|');
  return { steps, stepMs, fingerprint, audioSeed: fnv1a32(`${fingerprint}|${u}`) };
}

export function performanceDurationMs(kind: PerformanceKind, perf: EvolutionPerformance, musicMs = 0): number {
  return Math.max(Math.min(58_000, Math.round(PERFORMANCES[kind].baseMs * perf.durationMultiplier)), musicMs);
}

export function performanceLine(language: string, phase: 'start' | 'finish', kind: PerformanceKind, name: string, seed: number, random: Random = Math.random): string {
  const lines = t((phase === 'start' ? PERFORMANCE_START_LINES : PERFORMANCE_FINISH_LINES)[kind], language);
  return fill(lines[Math.abs(seed + int(random, 997)) % 4], { name });
}

// The weighted play pick: the last pick, the recent picks and a running kind left out.
export function playPick(tier: number, perf: EvolutionPerformance, history: readonly PerformanceKind[], running: PerformanceKind | null, random: Random): PerformanceKind {
  const f = perf.flamboyance;
  const n = clamp(perf.activityIntensity, 1, 3.6);
  const v = clamp(perf.actionVarietyBoost, 0, 4.2);
  const weights: Record<PerformanceKind, number> = {
    dance: 6 + Math.round(0.9 * v),
    sing: 5 + Math.round(0.8 * v),
    sing_dance: 9 + Math.round(3 * f) + Math.round(1.2 * v),
    spin: tier >= 1 ? 8 + Math.round(5 * f) + Math.round(1.6 * n) : 3,
    trick_show: tier >= 1 ? 7 + Math.round(6 * f) + Math.round(1.8 * n) : 2,
  };
  const kinds = Object.keys(weights) as PerformanceKind[];
  const last = history[history.length - 1] ?? null;
  const recentCount = Math.min(8, 4 + Math.floor(tier / 3) + Math.round(0.35 * v));
  const excluded = new Set<PerformanceKind>(history.slice(-recentCount));
  if (last) excluded.add(last);
  if (running) excluded.add(running);
  let candidates = kinds.filter((k) => !excluded.has(k));
  if (candidates.length === 0) candidates = kinds.filter((k) => k !== last);
  if (candidates.length === 0) candidates = kinds;
  const bag = candidates.flatMap((k) => Array<PerformanceKind>(Math.max(1, weights[k])).fill(k));
  return bag[int(random, bag.length)];
}

const PLAY_EMOTIONS: Readonly<Record<PerformanceKind, string[]>> = {
  spin: ['excited', 'surprised', 'playful', 'happy'],
  trick_show: ['excited', 'proud', 'playful', 'surprised'],
  sing: ['happy', 'playful', 'speaking', 'excited'],
  sing_dance: ['excited', 'playful', 'happy', 'proud'],
  dance: ['playful', 'happy', 'excited', 'curious'],
};

// The emotions of an accepted play; any other starts nothing.
export const PLAY_PERFORMS: ReadonlySet<string> = new Set(['playful', 'excited', 'happy', 'proud', 'curious']);

type Progress = { level: number; level_xp: number };
const progressOf = (p: Progress) => [Math.round(p.level), Math.round(p.level_xp)] as const;

// A play the core carried out earns the pet an experience point; a refused one (the hourly
// limit, a busy or sleeping pet) leaves its progress as it was, whatever mood its line has.
// Without a profile from before there is nothing to tell by, so nothing counts as played.
export function playCounted(before: Progress | null | undefined, after: Progress): boolean {
  if (!before) return false;
  const [levelBefore, xpBefore] = progressOf(before);
  const [level, xp] = progressOf(after);
  return level > levelBefore || (level === levelBefore && xp > xpBefore);
}

function pickFresh(lines: readonly string[], recent: readonly string[], seed: number): string {
  const used = new Set(recent.map((l) => l.trim().toLowerCase()));
  const fresh = lines.filter((l) => !used.has(l.trim().toLowerCase()));
  const list = fresh.length > 0 ? fresh : lines;
  return list[Math.abs(seed) % list.length];
}

export function playLine(
  input: { language: string; kind: PerformanceKind; name: string; user: string; bond: number; seed: number },
  recent: readonly string[],
): { content: string; emotion: string } {
  const { language, kind, name, seed } = input;
  const fillName = (text: string) => fill(text, { name });
  const start = fillName(pickFresh(t(PERFORMANCE_START_LINES[kind], language), recent, seed + 11));
  const describe = fillName(pickFresh(t(PLAY_LINES[kind], language), recent, seed + 29));
  const bond = Math.round(clamp(input.bond, 0, 100));
  const bondLine = t({ id: `Ikatan kita ${bond}/100, ${input.user}.`, en: `Bond ${bond}/100 with you, ${input.user}.` }, language);
  const closer = fillName(pickFresh(t(PLAY_CLOSERS, language), recent, seed + 47));
  return { content: [start, describe, bondLine, closer].join(' '), emotion: PLAY_EMOTIONS[kind][Math.abs(seed + 73) % 4] };
}
