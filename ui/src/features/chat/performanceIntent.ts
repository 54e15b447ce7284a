// Which performance a text asks for, and the tests that keep computer requests out of it.

const TRICK_WORDS = ['atraksi', 'showtime', 'stunt', 'trik', 'akrobat', 'acrobat', 'freestyle', 'aksi heboh'];
const SPIN_WORDS = new Set(['spin', 'spinning', 'berputar', 'putar', 'muter', 'mutar', '360']);
const DANCE_WORDS = new Set(['dance', 'dancing', 'menari', 'tarian', 'joget', 'ngedance']);
const SING_WORDS = new Set(['sing', 'song', 'nyanyi', 'bernyanyi', 'nyanyiin', 'nembang']);

const wordsOf = (lower: string) => lower.split(/[^\p{L}\p{N}]+/u).filter(Boolean);

export type PerformanceKind = 'trick_show' | 'spin' | 'sing_dance' | 'dance' | 'sing';

export function detectPerformanceIntent(text: string): PerformanceKind | null {
  const lower = text.toLowerCase();
  if (TRICK_WORDS.some((w) => lower.includes(w))) return 'trick_show';
  const words = wordsOf(lower);
  if (words.some((w) => SPIN_WORDS.has(w))) return 'spin';
  const dance = words.some((w) => DANCE_WORDS.has(w)) || /(?:^|[^\p{L}\p{N}])nge[- ]dance(?:$|[^\p{L}\p{N}])/u.test(lower);
  const sing = words.some((w) => SING_WORDS.has(w));
  if (dance && sing) return 'sing_dance';
  if (dance) return 'dance';
  if (sing) return 'sing';
  return null;
}

const TOOL_PHRASES = [
  'spotify', 'putar lagu', 'puterin lagu', 'putarin lagu', 'putarkan lagu', 'mainkan lagu', 'mainin lagu', 'play lagu',
  'play song', 'play music', 'judulnya ', 'judul lagu', 'lagunya ', 'artist ', 'artis ', 'penyanyi ', 'playlist ', 'track ',
  'buka ', 'bukain ', 'bukakan ', 'open ', 'launch ', 'jalankan ', 'nyalain ', 'nyalakan ', 'calendar', 'kalender', 'browser',
  'chrome', 'firefox', 'edge', 'safari', 'note', 'notes', 'catat ', 'catetin ', 'catatkan ', 'tulisin ', 'tuliskan ', 'write ',
  'copy ', 'salin ', 'file ', 'folder ', 'path ', 'jadwal', 'schedule',
];

export function isComputerOrToolRequest(text: string): boolean {
  const t = text.trim().toLowerCase();
  if (t === '') return false;
  if (t.startsWith('/control ') || t.startsWith('control:')) return true;
  if (t.includes('http://') || t.includes('https://') || t.includes('www.')) return true;
  return TOOL_PHRASES.some((p) => t.includes(p));
}

const AGREEMENTS = new Set([
  'boleh', 'iya', 'ya', 'yap', 'gas', 'lanjut', 'ok', 'oke', 'okey', 'siap', 'yes', 'yep', 'sure', 'go', 'go ahead', 'lets go', 'let s go',
]);

export function isShortAgreement(text: string): boolean {
  const t = text.toLowerCase().replace(/[^\p{L}\p{N}\s]/gu, ' ').replace(/\s+/g, ' ').trim();
  const count = t === '' ? 0 : t.split(' ').length;
  return count >= 1 && count <= 5 && AGREEMENTS.has(t);
}

const OFFER_WORDS = ['mau', 'pengen', 'ingin', 'boleh', 'lihat', 'lanjut', 'should i', 'want me to', 'would you like', 'if yes', 'wanna', 'ready'];

export function isPerformanceOffer(text: string): boolean {
  const lower = text.toLowerCase();
  return detectPerformanceIntent(text) !== null && OFFER_WORDS.some((w) => lower.includes(w));
}

export function estimateTokens(text: string): number {
  const t = text.replace(/\s+/g, ' ').trim();
  if (t === '') return 0;
  const chars = Array.from(t).length;
  const words = t.split(' ').length;
  return Math.max(1, Math.min(50_000, Math.max(Math.ceil(chars / 4), Math.ceil(words * 1.35))));
}
