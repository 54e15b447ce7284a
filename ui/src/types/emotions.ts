// The emotion words of the interface, their labels and the free-text classifier.
import { t, type Bilingual } from './language';

export const UI_EMOTIONS = [
  'idle',
  'blink',
  'listening',
  'thinking',
  'speaking',
  'angry',
  'happy',
  'confused',
  'sleepy',
  'excited',
  'sad',
  'calm',
  'curious',
  'playful',
  'focused',
  'surprised',
  'worried',
  'proud',
] as const;

export type UiEmotion = (typeof UI_EMOTIONS)[number];
// The shared moods: every emotion word except "blink".
export type UiMood = Exclude<UiEmotion, 'blink'>;

const EMOTION_SET: ReadonlySet<string> = new Set(UI_EMOTIONS);

export function isUiEmotion(value: unknown): value is UiEmotion {
  return typeof value === 'string' && EMOTION_SET.has(value);
}

export const EMOTION_LABELS: Readonly<Record<UiEmotion, Bilingual<string>>> = {
  idle: { id: 'Diam', en: 'Idle' },
  blink: { id: 'Kedip', en: 'Blink' },
  listening: { id: 'Mendengar', en: 'Listening' },
  thinking: { id: 'Berpikir', en: 'Thinking' },
  speaking: { id: 'Berbicara', en: 'Speaking' },
  angry: { id: 'Kesal', en: 'Angry' },
  happy: { id: 'Senang', en: 'Happy' },
  confused: { id: 'Bingung', en: 'Confused' },
  sleepy: { id: 'Mengantuk', en: 'Sleepy' },
  excited: { id: 'Antusias', en: 'Excited' },
  sad: { id: 'Sedih', en: 'Sad' },
  calm: { id: 'Tenang', en: 'Calm' },
  curious: { id: 'Penasaran', en: 'Curious' },
  playful: { id: 'Gembira', en: 'Playful' },
  focused: { id: 'Fokus', en: 'Focused' },
  surprised: { id: 'Terkejut', en: 'Surprised' },
  worried: { id: 'Khawatir', en: 'Worried' },
  proud: { id: 'Bangga', en: 'Proud' },
};

// Tried in this order; the first list with a substring hit decides.
export const EMOTION_KEYWORDS: readonly { emotion: UiMood; words: readonly string[] }[] = [
  { emotion: 'proud', words: ['bangga', 'proud', 'great job', 'good job', 'hebat banget'] },
  { emotion: 'happy', words: ['senang', 'mantap', 'great', 'awesome', 'happy', 'love', 'terima kasih', 'thank'] },
  { emotion: 'surprised', words: ['kaget', 'surprised', 'serius?', 'no way', 'wah'] },
  { emotion: 'confused', words: ['bingung', 'confused', 'gak paham', 'tidak paham', 'hmm'] },
  { emotion: 'worried', words: ['khawatir', 'worry', 'worried', 'cemas', 'anxious'] },
  { emotion: 'angry', words: ['kesal', 'marah', 'jengkel', 'annoyed', 'angry', 'upset', 'sebel'] },
  { emotion: 'sleepy', words: ['cape', 'lelah', 'ngantuk', 'sleep', 'tidur'] },
  { emotion: 'calm', words: ['tenang', 'calm', 'pelan', 'slow down', 'santai'] },
  { emotion: 'sad', words: ['sedih', 'sad', 'down', 'kesepian', 'mellow'] },
  { emotion: 'curious', words: ['penasaran', 'curious', 'why', 'kenapa', 'gimana kalau'] },
  { emotion: 'focused', words: ['fokus', 'focus', 'prioritas', 'plan', 'langkah', 'todo'] },
  { emotion: 'playful', words: ['main', 'play', 'seru', 'fun', 'joke', 'bercanda'] },
  { emotion: 'excited', words: ['wow', 'excited', 'semangat', 'lets go', 'gas'] },
  { emotion: 'listening', words: ['dengar', 'listen'] },
  { emotion: 'thinking', words: ['thinking', 'mikir', 'pikir', 'analisa'] },
];

export function classifyEmotionText(text: string | null | undefined): UiMood {
  const lowered = typeof text === 'string' ? text.toLowerCase() : '';
  if (!lowered) return 'idle';
  for (const entry of EMOTION_KEYWORDS) {
    if (entry.words.some((word) => lowered.includes(word))) return entry.emotion;
  }
  return 'idle';
}

// An emotion word passes unchanged (exact match); anything else is read as free text.
export function normalizeUiEmotion(value: string | null | undefined): UiEmotion {
  if (isUiEmotion(value)) return value;
  return classifyEmotionText(value);
}

export function emotionLabel(emotion: string | null | undefined, language: string | null | undefined): string {
  return t(isUiEmotion(emotion) ? EMOTION_LABELS[emotion] : EMOTION_LABELS.idle, language);
}

// Neighbouring moods for the idle variation: the first threshold above the draw decides.
const IDLE_MOOD_STEPS: readonly { from: readonly string[]; steps: readonly [number, UiMood][] }[] = [
  { from: ['worried', 'sad'], steps: [[0.38, 'worried'], [0.7, 'curious']] },
  { from: ['angry'], steps: [[0.44, 'angry'], [0.67, 'focused']] },
  { from: ['sleepy', 'calm'], steps: [[0.33, 'calm'], [0.57, 'sleepy']] },
  { from: ['happy', 'playful'], steps: [[0.27, 'playful'], [0.49, 'proud'], [0.67, 'happy']] },
  { from: ['excited', 'surprised'], steps: [[0.25, 'excited'], [0.45, 'surprised'], [0.62, 'curious']] },
];
const IDLE_MOOD_DEFAULT: readonly [number, UiMood][] = [
  [0.18, 'curious'],
  [0.31, 'calm'],
  [0.42, 'focused'],
];

export function varyIdleMood(mood: string | null | undefined, random: () => number = Math.random): UiMood {
  const row = IDLE_MOOD_STEPS.find((entry) => typeof mood === 'string' && entry.from.includes(mood));
  const r = random();
  for (const [threshold, result] of row ? row.steps : IDLE_MOOD_DEFAULT) {
    if (r < threshold) return result;
  }
  return 'idle';
}

// A record (a chat turn) with its emotion read as an emotion word.
export function withUiEmotion<T extends { emotion: string }>(record: T): T & { emotion: UiEmotion } {
  return { ...record, emotion: normalizeUiEmotion(record.emotion) };
}
