// The busy pet's reply: the interruption tracker with its grumpy lock and bond penalty, the
// soothe words, and a line not said recently.
import { fill, languageOf, t } from '../../types/language';
import { BUSY_FALLBACK, BUSY_LINES, BUSY_STATE_WORDS, type BusyActivity, type BusyTone } from './busyLines';

export const BUSY_ACTIVITIES: readonly string[] = ['feeding', 'resting', 'forced_sleep'];
export const TRACKER_RESET_MS = 36_000;
const PENALTY_GAP_MS = 16_000;
const LINE_MEMORY = 1_200;
const LINE_DRAWS = 120;

export interface BusyTracker {
  activity: string;
  count: number;
  lastAt: number;
  grumpyUntil: number;
  lastPenaltyAt: number;
}

export const idleTracker = (): BusyTracker => ({ activity: 'idle', count: 0, lastAt: 0, grumpyUntil: 0, lastPenaltyAt: 0 });

const SOOTHE_LISTS: ReadonlyArray<{ points: number; words: readonly string[] }> = [
  { points: 1, words: ['maaf', 'sorry', 'sori', 'tolong', 'please', 'pls'] },
  {
    points: 1,
    words: ['jangan marah', 'jangan ngambek', 'jangan kesal', 'tenang ya', 'calm down', 'dont be angry', "don't be angry", 'dont be upset', "don't be upset", 'peluk', 'hug', 'aku sayang kamu', 'love you'],
  },
  { points: 2, words: ['aku kasih makan', 'aku feed', 'aku kasih istirahat', 'silakan tidur', 'rest dulu', 'take your rest', 'you can rest', 'i will feed you'] },
  { points: 1, words: ['semangat', 'kamu hebat', 'good job', 'you are great', 'you got this'] },
];

export function sootheScore(text: string): number {
  const lower = text.toLowerCase();
  return SOOTHE_LISTS.reduce((sum, list) => sum + (list.words.some((w) => lower.includes(w)) ? list.points : 0), 0);
}

export function formatEtaMinutes(seconds: number, language: string): string {
  const minutes = Math.max(1, Math.ceil(Math.max(0, Math.round(seconds)) / 60));
  return t({ id: `${minutes} menit`, en: minutes === 1 ? '1 minute' : `${minutes} minutes` }, language);
}

export interface BusyInput {
  activity: BusyActivity;
  activityUntil: string | null | undefined;
  text: string;
  language: string;
  userName: string;
  now: number;
  random: () => number;
}

export interface BusyOutcome {
  tracker: BusyTracker;
  tone: BusyTone;
  emotion: string;
  soothe: number;
  lockSeconds: number;
  eta: string;
  // The bond penalty to send, or null.
  penalty: number | null;
}

// Steps the tracker for one interruption; pure apart from the random draws.
export function stepBusyTracker(previous: BusyTracker, input: BusyInput): BusyOutcome {
  const { activity, now, random } = input;
  let t: BusyTracker = { ...previous };
  if (t.activity !== activity || now - t.lastAt > TRACKER_RESET_MS) {
    t = { activity, count: 0, lastAt: now, grumpyUntil: 0, lastPenaltyAt: 0 };
  }
  t.lastAt = now;
  const soothe = sootheScore(input.text);
  const soothing = soothe > 0;
  const until = input.activityUntil ? Date.parse(input.activityUntil) : Number.NaN;
  const secondsLeft = Number.isNaN(until) ? 0 : Math.max(0, Math.ceil((until - now) / 1_000));
  const locked = t.grumpyUntil > now;

  let tone: BusyTone = 'busy';
  let emotion = activity === 'feeding' ? 'happy' : 'sleepy';
  if (locked && soothing) {
    if (random() < Math.min(0.96, 0.32 + 0.22 * soothe)) {
      t.grumpyUntil = 0;
      t.count = Math.max(0, t.count - 2);
      tone = 'soothed';
      emotion = 'calm';
    } else {
      tone = 'grumpy';
      emotion = 'angry';
    }
  } else if (locked) {
    tone = 'grumpy';
    emotion = 'angry';
    t.count += 1;
  } else if (soothing) {
    tone = 'soothed';
    emotion = 'calm';
    t.count = Math.max(0, t.count - 1);
  } else {
    t.count += 1;
    const sleep = activity === 'forced_sleep';
    if (t.count >= (sleep ? 2 : 3) && random() < (sleep ? 0.86 : 0.68)) {
      const end = now + (sleep ? 82_000 : 58_000) + Math.min(44_000, t.count * 6_000);
      t.grumpyUntil = Math.max(now + 14_000, Math.min(end, Number.isNaN(until) ? end : until));
      tone = 'grumpy';
      emotion = 'angry';
    }
  }

  const lockSeconds = Math.max(0, Math.ceil((t.grumpyUntil - now) / 1_000));
  const etaSeconds = tone === 'grumpy' ? Math.max(secondsLeft, lockSeconds) : Math.max(1, secondsLeft);
  let penalty: number | null = null;
  if (tone === 'grumpy' && !soothing && now - t.lastPenaltyAt >= PENALTY_GAP_MS) {
    t.lastPenaltyAt = now;
    penalty = locked ? -2 : -1;
  }
  return { tracker: t, tone, emotion, soothe, lockSeconds, eta: formatEtaMinutes(etaSeconds, input.language), penalty };
}

const fillLine = (line: string, values: Record<string, string>) => fill(line, values).replace(/\s+/g, ' ').trim();

// The newest line keys in insertion order (a Set keeps it); the oldest is forgotten first.
export type LineMemory = Set<string>;

export function rememberLine(memory: LineMemory, key: string): void {
  memory.delete(key);
  memory.add(key);
  while (memory.size > LINE_MEMORY) memory.delete(memory.values().next().value as string);
}

export function pickBusyLine(
  memory: LineMemory,
  o: { activity: BusyActivity; tone: BusyTone; language: string; userName: string; eta: string; now: number; random: () => number },
): string {
  const lines = BUSY_LINES[o.activity][o.tone];
  const lang = languageOf(o.language);
  for (let i = 0; i < LINE_DRAWS; i += 1) {
    const line = fillLine(t(lines[Math.floor(o.random() * lines.length)], lang), { name: o.userName, eta: o.eta });
    const key = `busy-chat:${lang}:${o.activity}:${o.tone}:${line.toLowerCase()}`;
    if (!memory.has(key)) {
      rememberLine(memory, key);
      return line;
    }
  }
  const state = t(BUSY_STATE_WORDS[o.tone === 'grumpy' ? 'grumpy' : 'busy'], lang);
  const line = fillLine(t(BUSY_FALLBACK, lang), { user: o.userName, state, eta: o.eta });
  rememberLine(memory, `busy-chat:${lang}:${o.now.toString(36)}:${Math.floor(o.random() * 99_999)}`);
  return line;
}
