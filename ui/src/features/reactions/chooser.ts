// The tap and drag line choosers: random draws of line parts, skipping lines that are too
// long or already said (each family keeps a bounded memory of its keys).
import { fill, t } from '../../types/language';
import type { CommunicationStyle, PersonalityStyle, ReactionActivity } from './lines';
import { DRAG_ACTIVITY_HINTS, DRAG_CLOSERS, DRAG_DISTANCE_PHRASES, DRAG_MOTIONS, DRAG_OPENERS } from './dragLines';
import { BUSY_TAP_LINES, TAP_MOOD_HINTS, TAP_OPENERS, TAP_PREFIXES, TAP_STYLE_ACTIONS } from './tapLines';
import type { Random } from './performance';

// Keys in insertion order; when full the oldest is forgotten.
export class LineMemory {
  private readonly keys = new Set<string>();
  constructor(private readonly capacity: number) {}
  has(key: string): boolean {
    return this.keys.has(key);
  }
  add(key: string): void {
    this.keys.delete(key);
    this.keys.add(key);
    while (this.keys.size > this.capacity) this.keys.delete(this.keys.values().next().value as string);
  }
}

const pick = <T>(list: readonly T[], random: Random): T => list[Math.floor(random() * list.length)];
const collapse = (text: string) => text.replace(/\s+/g, ' ').trim();
const fourDigits = (now: number) => String(now).slice(-4);

export interface TapInput {
  language: string;
  name: string;
  user: string;
  personality: string;
  communication: string;
  mood: string | null | undefined;
}

const personalityOf = (v: string): PersonalityStyle => (v === 'work' || v === 'heart' ? v : 'balance');
const communicationOf = (v: string): CommunicationStyle => (v === 'formal' || v === 'slang' ? v : 'casual');
const fillName = (text: string, input: { name: string }) => fill(text, { name: input.name });

export function chooseTapLine(input: TapInput, memory: LineMemory, random: Random): { text: string; sparks: boolean } {
  const lang = input.language;
  const personality = personalityOf(input.personality);
  const communication = communicationOf(input.communication);
  const moodKey = input.mood === 'angry' ? 'worried' : input.mood === 'worried' || input.mood === 'sad' || input.mood === 'sleepy' ? input.mood : null;
  const hint = moodKey ? t(TAP_MOOD_HINTS[moodKey], lang) : null;
  for (let i = 0; i < 180; i += 1) {
    const prefix = pick(t(TAP_PREFIXES[communication], lang), random);
    const opener = pick(t(TAP_OPENERS, lang), random);
    const action = pick(t(TAP_STYLE_ACTIONS[personality], lang), random);
    const sparks = random() < 0.56;
    const text = fillName(collapse(`${prefix} ${opener}, ${input.user}. ${action}.${hint ? ` ${hint}` : ''}`), input);
    if (Array.from(text).length > 154) continue;
    const key = [lang, `${personality}-${communication}`, text.toLowerCase()].join(':');
    if (memory.has(key)) continue;
    memory.add(key);
    return { text, sparks };
  }
  return { text: t({ id: `Hai ${input.user}, ${input.name} ada di sini. Mode seru kecil sekarang?`, en: `Hey ${input.user}, ${input.name} is right here. Tiny fun mode now?` }, lang), sparks: true };
}

export interface BusyTracker {
  activity: string;
  count: number;
  lastAt: number;
}

// The busy tracker after one more tap, and the tone it calls for.
export function busyTone(prev: BusyTracker | null, activity: string, now: number, random: Random): { tracker: BusyTracker; tone: 'calm' | 'angry' } {
  const count = !prev || prev.activity !== activity || now - prev.lastAt > 22_000 ? 1 : prev.count + 1;
  const base = activity === 'forced_sleep' ? 0.64 : 0.46;
  const bonus = count >= 5 ? 0.42 : count >= 3 ? 0.3 : count === 2 ? 0.22 : 0;
  const angry = count >= 6 || random() < Math.min(0.95, base + bonus);
  return { tracker: { activity, count, lastAt: now }, tone: angry ? 'angry' : 'calm' };
}

export function chooseBusyLine(
  input: { language: string; name: string; user: string; activity: ReactionActivity; tone: 'calm' | 'angry'; progress: number | null },
  memory: LineMemory,
  random: Random,
  now = Date.now(),
): string {
  const lang = input.language;
  const lines = t(BUSY_TAP_LINES[input.activity][input.tone], lang);
  for (let i = 0; i < 160; i += 1) {
    const p = input.progress;
    const suffix = p !== null && p > 0 && p < 100 && random() < 0.4 ? t({ id: ` (${p}% selesai)`, en: ` (${p}% done)` }, lang) : '';
    const text = fillName(collapse(pick(lines, random) + suffix), input);
    if (Array.from(text).length > 166) continue;
    const key = ['busy', lang, input.activity, text.toLowerCase()].join(':');
    if (memory.has(key)) continue;
    memory.add(key);
    return text;
  }
  return t(
    {
      id: `${input.user}, ${input.name} lagi sibuk sekarang. Jangan ganggu sebentar ya (${fourDigits(now)}).`,
      en: `${input.user}, ${input.name} is busy right now. Please do not disturb for a moment (${fourDigits(now)}).`,
    },
    lang,
  );
}

export function chooseDragLine(
  input: { language: string; name: string; user: string; distance: number; activity: string },
  memory: LineMemory,
  random: Random,
): { text: string; sparks: boolean } {
  const lang = input.language;
  const busy = input.activity === 'feeding' || input.activity === 'resting' || input.activity === 'forced_sleep';
  const phrase = DRAG_DISTANCE_PHRASES.find((d) => input.distance >= d.minPx) ?? DRAG_DISTANCE_PHRASES[DRAG_DISTANCE_PHRASES.length - 1];
  for (let i = 0; i < 220; i += 1) {
    const parts = [pick(t(DRAG_OPENERS, lang), random), pick(t(DRAG_MOTIONS, lang), random), pick(t(DRAG_CLOSERS, lang), random)];
    if (random() < 0.7) parts.push(t(phrase.text, lang));
    if (busy) parts.push(t(DRAG_ACTIVITY_HINTS[input.activity as ReactionActivity], lang));
    const sparks = random() < 0.62;
    const text = fillName(collapse(parts.join(' ')), input);
    if (Array.from(text).length > 184) continue;
    const key = ['drag', lang, input.activity, text.toLowerCase()].join(':');
    if (memory.has(key)) continue;
    memory.add(key);
    return { text, sparks };
  }
  return {
    text: t({ id: `${input.name} ikut geser bareng kamu, ${input.user}. Posisi baru siap.`, en: `${input.name} moved with you, ${input.user}. New spot confirmed.` }, lang),
    sparks: true,
  };
}
