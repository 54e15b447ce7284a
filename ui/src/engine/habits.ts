// Habit topics: which subjects keep coming up in the user's messages.
import { HABIT_SCORE_CAP } from './state';

export const HABIT_TOPICS: Array<{ topic: string; words: string[] }> = [
  {
    topic: 'work',
    words: ['kerja', 'kerjaan', 'project', 'proyek', 'deadline', 'task', 'prioritas', 'productivity', 'meeting', 'kantor'],
  },
  {
    topic: 'emotion',
    words: ['curhat', 'sedih', 'cemas', 'khawatir', 'capek', 'lelah', 'burnout', 'marah', 'kesal', 'i feel', 'stressed', 'anxious', 'upset'],
  },
  {
    topic: 'coding',
    words: ['kode', 'coding', 'bug', 'debug', 'error', 'api', 'server', 'deploy', 'database', 'frontend', 'backend', 'typescript', 'rust'],
  },
  {
    topic: 'learning',
    words: ['belajar', 'materi', 'ujian', 'study', 'learn', 'exam', 'course', 'pelajaran', 'ringkas', 'summary'],
  },
  {
    topic: 'creative',
    words: ['konten', 'content', 'desain', 'design', 'copywriting', 'caption', 'kreatif', 'creative', 'ide'],
  },
  {
    topic: 'planning',
    words: ['jadwal', 'schedule', 'calendar', 'kalender', 'catatan', 'note', 'to do', 'todo', 'plan', 'rencana', 'ingatkan', 'reminder'],
  },
  {
    topic: 'fun',
    words: ['hibur', 'jokes', 'joke', 'nyanyi', 'dance', 'tarian', 'lagu', 'spotify', 'music', 'game', 'bosan', 'fun', 'seru'],
  },
];

export function containsAny(lowered: string, words: readonly string[]): boolean {
  return words.some((w) => lowered.includes(w));
}

export function recordHabits(scores: Record<string, number>, text: string): void {
  const lowered = text.toLowerCase();
  for (const { topic, words } of HABIT_TOPICS) {
    if (containsAny(lowered, words)) {
      const current = Object.prototype.hasOwnProperty.call(scores, topic) ? scores[topic] : 0;
      scores[topic] = Math.min(HABIT_SCORE_CAP, current + 1);
    }
  }
}

// Topics with a positive score, highest first; equal scores keep the table's order.
export function topTopics(scores: Record<string, number>, count: number): string[] {
  const order = new Map<string, number>(HABIT_TOPICS.map((t, i) => [t.topic, i]));
  return Object.entries(scores)
    .filter(([, score]) => score > 0)
    .sort(([a, sa], [b, sb]) => sb - sa || (order.get(a) ?? 99) - (order.get(b) ?? 99))
    .slice(0, count)
    .map(([topic]) => topic);
}
