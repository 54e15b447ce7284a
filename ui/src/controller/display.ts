// What the pet shows: the emotion given to the avatar, the status label, progress and badges.
import { fill, t, type Bilingual } from '../types/language';
import { clamp } from '../types/numbers';
import { ACTIVITY_LENGTH_MS } from './constants';

const BUSY_EMOTIONS_KEPT = new Set(['angry', 'worried', 'sad']);

export interface ShownEmotionInput {
  emotion: string;
  performing: boolean;
  sending: boolean;
  listening: boolean;
  activity: string;
  profileMood: string | null | undefined;
}

export function shownEmotion(input: ShownEmotionInput, normalize: (text: string) => string): string {
  const { emotion, activity } = input;
  if (input.performing || input.sending || input.listening || emotion === 'speaking') return emotion;
  if (activity !== 'idle' && BUSY_EMOTIONS_KEPT.has(emotion)) return emotion;
  if (activity === 'feeding') return 'happy';
  if (activity === 'resting' || activity === 'forced_sleep') return 'sleepy';
  if (emotion === 'idle' || emotion === 'blink') {
    const mood = normalize(input.profileMood ?? 'idle');
    if (mood !== 'idle') return mood;
  }
  return emotion;
}

export function labelMood(emotion: string, sending: boolean, profileMood: string | null | undefined): string {
  if (sending) return 'thinking';
  if (emotion === 'idle' || emotion === 'blink') return profileMood || 'idle';
  return emotion;
}

// Percent of the running activity, or null when it is idle, of unknown length or unreadable.
export function activityProgress(activity: string, activityUntil: string | null | undefined, clock: number): number | null {
  if (activity === 'idle') return null;
  const length = ACTIVITY_LENGTH_MS[activity];
  if (!length || !activityUntil) return null;
  const until = Date.parse(activityUntil);
  if (!Number.isFinite(until)) return null;
  const percent = ((clock - (until - length)) / length) * 100;
  return clamp(percent, 0, 100);
}

type Pair = Bilingual<string>;

const ACTIVITY_LABELS: Readonly<Record<string, Pair>> = {
  singing: { id: 'Bernyanyi', en: 'Singing' },
  dancing: { id: 'Menari', en: 'Dancing' },
  spinning: { id: 'Berputar', en: 'Spinning' },
  showtime: { id: 'Showtime', en: 'Showtime' },
  performing: { id: 'Performa', en: 'Performing' },
  feeding: { id: 'Makan{p}', en: 'Feeding{p}' },
  resting: { id: 'Istirahat{p}', en: 'Resting{p}' },
};
const OTHER_ACTIVITY_LABEL: Pair = { id: 'Main', en: 'Playing' };

const STATE_LABELS: Readonly<Record<string, Pair>> = {
  resting: { id: 'Istirahat{p}', en: 'Resting{p}' },
  feeding: { id: 'Makan{p}', en: 'Eating{p}' },
  forced_sleep: { id: 'Tidur{p}', en: 'Sleeping{p}' },
};

export interface StatusLabelInput {
  activityLabel: string | null;
  activity: string;
  progress: number | null;
  labelMood: string;
  language: string;
}

export function statusLabel(input: StatusLabelInput, emotionLabel: (emotion: string, language: string) => string): string {
  const p = input.progress === null ? '' : ` ${Math.round(input.progress)}%`;
  const pick = (pair: Pair) => fill(t(pair, input.language), { p });
  if (input.activityLabel) return pick(ACTIVITY_LABELS[input.activityLabel] ?? OTHER_ACTIVITY_LABEL);
  const state = STATE_LABELS[input.activity];
  if (state) return pick(state);
  return emotionLabel(input.labelMood, input.language);
}

// Capitals unless the progress shows or the label is long.
export function labelInCapitals(label: string, progressShown: boolean): boolean {
  return !progressShown && Array.from(label).length < 12;
}

// Three text sizes by character scale.
export function labelSizeStep(characterScale: number): 0 | 1 | 2 {
  if (characterScale <= 0.65) return 0;
  if (characterScale <= 0.85) return 1;
  return 2;
}

const PERFORMANCE_CLASSES: Readonly<Record<string, string>> = {
  spin: 'poddo-spin',
  trick_show: 'poddo-show',
  dance: 'poddo-dance-lg',
  sing_dance: 'poddo-dance-lg',
  sing: 'poddo-sing-lg',
};

const MOVE_CLASSES: Readonly<Record<string, string>> = {
  zigzag: 'poddo-idle-zigzag',
  diagonal: 'poddo-idle-diagonal',
  bounce: 'poddo-idle-bounce',
  tilt: 'poddo-idle-tilt',
  orbit: 'poddo-idle-orbit',
};

export function bodyAnimationClass(performance: string | null, move: string | null, activity: string): string {
  if (performance && PERFORMANCE_CLASSES[performance]) return PERFORMANCE_CLASSES[performance];
  if (move && MOVE_CLASSES[move]) return MOVE_CLASSES[move];
  if (activity === 'feeding') return 'poddo-feed';
  if (activity === 'resting' || activity === 'forced_sleep') return 'poddo-rest';
  return 'poddo-float';
}

export function feedingBadgeText(phase: number, language: string): string {
  const even = phase % 2 === 0;
  return even ? t({ id: 'Nyam..Nyam..', en: 'Yum..Yum..' }, language) : t({ id: 'Nyam...', en: 'Yum...' }, language);
}
