// The fifteen mini-games as data: each makes a puzzle and judges an answer into a win, a loss
// or a hint, with the puzzle that follows. Pure: the random source and the clock come in.
import { fill, t, type Bilingual } from '../../types/language';
import type { Language } from '../../types/records';

export interface GameContext {
  lang: Language;
  companion: string;
  // A whole number 0..n-1 (n counted as at least 1).
  r(n: number): number;
  now(): number;
}

export type Controls =
  | { kind: 'number' | 'text'; button: Bilingual<string> }
  | { kind: 'buttons'; options: Array<{ value: string; label: string }> };

export interface Puzzle {
  // The lines shown above the controls.
  prompt: string;
  detail?: string;
  controls: Controls;
  // Memory: controls answer only after this time.
  revealUntil?: number;
  data: Record<string, unknown>;
}

export type Outcome = 'win' | 'loss' | 'hint';

export interface Answer {
  outcome: Outcome;
  text: string;
  next: Puzzle;
}

export interface MiniGame {
  id: string;
  title: Bilingual<string>;
  description: Bilingual<string>;
  seconds: number;
  make(ctx: GameContext): Puzzle;
  answer(p: Puzzle, input: string, ctx: GameContext): Answer;
}

export const GAME_COLORS = ['Cyan', 'Pink', 'Green', 'Gold', 'Violet'];
export const GAME_MOODS = ['Happy', 'Sad', 'Curious', 'Playful', 'Calm', 'Excited', 'Proud', 'Focused'];
export const GRID_CELLS = ['A1', 'A2', 'A3', 'B1', 'B2', 'B3', 'C1', 'C2', 'C3'];
export const SCRAMBLE_WORDS: Record<Language, string[]> = {
  id: ['angkasa', 'neon', 'kivoro', 'teman', 'fokus', 'pikiran', 'gembira', 'ritme', 'pelangi', 'eksplorasi'],
  en: ['galaxy', 'neon', 'kivoro', 'friend', 'focus', 'spark', 'joyful', 'rhythm', 'imagine', 'upgrade'],
};
export const LOGIC_STATEMENTS: Array<{ id: string; en: string; truth: boolean }> = [
  { id: 'Semua robot punya baterai.', en: 'All robots have the same battery.', truth: false },
  { id: '2 + 2 = 4.', en: '2 + 2 = 4.', truth: true },
  { id: 'Air membeku saat sangat dingin.', en: 'Water freezes when cold enough.', truth: true },
  { id: 'Matahari terbit dari barat.', en: 'The sun rises in the west.', truth: false },
  { id: '1 menit = 60 detik.', en: '1 minute = 60 seconds.', truth: true },
];
export const ODD_ONE_OUT_SETS: Record<Language, Array<{ prompt: string; options: string[]; answer: string }>> = {
  id: [
    { prompt: 'Pilih yang beda kategori.', options: ['Apel', 'Mangga', 'Jeruk', 'Kereta'], answer: 'Kereta' },
    { prompt: 'Pilih yang bukan alat musik.', options: ['Gitar', 'Piano', 'Drum', 'Bantal'], answer: 'Bantal' },
    { prompt: 'Pilih yang bukan warna.', options: ['Merah', 'Biru', 'Hijau', 'Laptop'], answer: 'Laptop' },
    { prompt: 'Pilih yang bukan hewan.', options: ['Kucing', 'Anjing', 'Burung', 'Kulkas'], answer: 'Kulkas' },
  ],
  en: [
    { prompt: 'Pick the odd category.', options: ['Apple', 'Mango', 'Orange', 'Train'], answer: 'Train' },
    { prompt: 'Pick the non-instrument.', options: ['Guitar', 'Piano', 'Drum', 'Pillow'], answer: 'Pillow' },
    { prompt: 'Pick the non-color.', options: ['Red', 'Blue', 'Green', 'Laptop'], answer: 'Laptop' },
    { prompt: 'Pick the non-animal.', options: ['Cat', 'Dog', 'Bird', 'Fridge'], answer: 'Fridge' },
  ],
};

export function shuffle<T>(list: readonly T[], r: (n: number) => number): T[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i -= 1) {
    const j = r(i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

// The answer and up to count-1 distinct other values, shuffled.
export function options(list: readonly string[], count: number, answer: string, r: (n: number) => number): string[] {
  const pool = [...new Set(list.filter((v) => v !== answer))];
  const out = [answer];
  while (out.length < count && pool.length > 0) out.push(pool.splice(r(pool.length), 1)[0]);
  return shuffle(out, r);
}

// A whole number typed in the field, or null.
function numberOf(input: string): number | null {
  const text = input.trim();
  if (!/^-?\d+$/.test(text)) return null;
  return Number(text);
}

const buttons = (values: string[], label: (v: string) => string = (v) => v): Controls => ({
  kind: 'buttons',
  options: values.map((v) => ({ value: v, label: label(v) })),
});
const field = (kind: 'number' | 'text', button: Bilingual<string>): Controls => ({ kind, button });

// A game whose every answer is right or wrong, with a new puzzle either way.
function judged(ok: boolean, win: string, loss: string, ctx: GameContext, make: (c: GameContext) => Puzzle): Answer {
  return { outcome: ok ? 'win' : 'loss', text: ok ? win : loss, next: make(ctx) };
}
const hint = (p: Puzzle, text: string): Answer => ({ outcome: 'hint', text, next: p });

const RPS = ['rock', 'paper', 'scissors'];
const RPS_LABELS: Record<string, Bilingual<string>> = {
  rock: { id: 'Batu', en: 'Rock' },
  paper: { id: 'Kertas', en: 'Paper' },
  scissors: { id: 'Gunting', en: 'Scissors' },
};
const BEATS: Record<string, string> = { rock: 'scissors', scissors: 'paper', paper: 'rock' };

function scramble(word: string, r: (n: number) => number): string {
  if (Array.from(word).length <= 3) return word;
  let out = word;
  for (let i = 0; i < 10 && out === word; i += 1) out = shuffle(Array.from(word), r).join('');
  return out;
}

export function caesar(word: string, shift: number): string {
  return word.replace(/[a-z]/gi, (c) => {
    const base = c <= 'Z' ? 65 : 97;
    return String.fromCharCode(((c.charCodeAt(0) - base + shift) % 26) + base);
  });
}

export function isPrime(n: number): boolean {
  if (n < 2) return false;
  for (let d = 2; d * d <= n; d += 1) if (n % d === 0) return false;
  return true;
}

// The reaction-pulse grade of an offset in ms.
export function pulseOutcome(off: number): 'perfect' | 'almost' | 'miss' {
  return off <= 120 ? 'perfect' : off <= 220 ? 'almost' : 'miss';
}

const guessPrompt = (ctx: GameContext, n: number) => fill(t({ id: 'Tebak angka 1-20. Sisa percobaan: {n}.', en: 'Guess a number from 1-20. Attempts left: {n}.' }, ctx.lang), { n });

function makeGuess(ctx: GameContext, attempts = 6, target = 1 + ctx.r(20)): Puzzle {
  return { prompt: guessPrompt(ctx, attempts), controls: field('number', { id: 'Coba', en: 'Try' }), data: { target, attempts } };
}

function makeMath(ctx: GameContext): Puzzle {
  let a: number;
  let b: number;
  let op: string;
  if (ctx.r(100) < 55) {
    a = 6 + ctx.r(34);
    b = 4 + ctx.r(25);
    op = '+';
  } else {
    a = 12 + ctx.r(36);
    b = 4 + ctx.r(Math.max(5, a - 3));
    op = '-';
  }
  return { prompt: t({ id: 'Jawab cepat:', en: 'Solve quickly:' }, ctx.lang), detail: `${a} ${op} ${b} = ?`, controls: field('number', { id: 'Jawab', en: 'Answer' }), data: { a, b, op, c: op === '+' ? a + b : a - b } };
}

function makeMemory(ctx: GameContext, n = 3): Puzzle {
  const sequence = Array.from({ length: n }, () => GAME_COLORS[ctx.r(5)]);
  return {
    prompt: t({ id: 'Hafalkan urutan: ', en: 'Memorize sequence: ' }, ctx.lang) + sequence.join(' • '),
    controls: buttons(GAME_COLORS),
    revealUntil: ctx.now() + 1_500 + 280 * n,
    data: { sequence, step: 0 },
  };
}

// Memory after the sequence has been shown.
export function memoryRepeatLine(ctx: GameContext, p: Puzzle): string {
  const seq = p.data.sequence as string[];
  return fill(t({ id: 'Ulangi urutan warna ({i}/{n}).', en: 'Repeat sequence ({i}/{n}).' }, ctx.lang), { i: (p.data.step as number) + 1, n: seq.length });
}

function makeMood(ctx: GameContext): Puzzle {
  const answer = GAME_MOODS[ctx.r(GAME_MOODS.length)];
  return {
    prompt: fill(t({ id: '{companion} lagi vibe apa? Pilih mood yang paling cocok.', en: 'What vibe is {companion} in? Pick the closest mood.' }, ctx.lang), { companion: ctx.companion }),
    controls: buttons(options(GAME_MOODS, 4, answer, ctx.r)),
    data: { answer },
  };
}

function makePattern(ctx: GameContext): Puzzle {
  let terms: number[];
  let product: boolean;
  if (ctx.r(10) < 4) {
    const t = 2 + ctx.r(6);
    const k = 2 + ctx.r(2);
    terms = [t, t * k, t * k * k, t * k * k * k];
    product = true;
  } else {
    const t = 3 + ctx.r(10);
    const k = 2 + ctx.r(7);
    terms = [t, t + k, t + 2 * k, t + 3 * k];
    product = false;
  }
  return {
    prompt: product ? t({ id: 'Pola perkalian tetap.', en: 'Constant multiplication pattern.' }, ctx.lang) : t({ id: 'Pola tambah konstan.', en: 'Constant addition pattern.' }, ctx.lang),
    detail: `${terms.slice(0, 3).join(' • ')} • ?`,
    controls: field('number', { id: 'Unlock', en: 'Unlock' }),
    data: { answer: terms[3] },
  };
}

function makePulse(ctx: GameContext): Puzzle {
  const target = 850 + ctx.r(1100);
  return {
    prompt: fill(t({ id: 'Tap saat merasa sudah {target}ms sejak ronde dimulai.', en: 'Tap when you feel {target}ms has passed.' }, ctx.lang), { target }),
    controls: buttons(['tap'], () => t({ id: 'Tap Sekarang', en: 'Tap Now' }, ctx.lang)),
    data: { target, startedAt: ctx.now() },
  };
}

function makeColor(ctx: GameContext): Puzzle {
  const c = GAME_COLORS[ctx.r(5)];
  return { prompt: fill(t({ id: 'Target warna: {c}', en: 'Target color: {c}' }, ctx.lang), { c }), controls: buttons(GAME_COLORS), data: { answer: c } };
}

function makeScramble(ctx: GameContext): Puzzle {
  const words = t(SCRAMBLE_WORDS, ctx.lang);
  const word = words[ctx.r(words.length)];
  return { prompt: t({ id: 'Susun kata ini:', en: 'Unscramble this word:' }, ctx.lang), detail: scramble(word, ctx.r), controls: field('text', { id: 'Kirim', en: 'Submit' }), data: { word } };
}

function makeLogic(ctx: GameContext): Puzzle {
  const s = LOGIC_STATEMENTS[ctx.r(LOGIC_STATEMENTS.length)];
  return {
    prompt: t(s, ctx.lang),
    controls: buttons(['true', 'false'], (v) => (v === 'true' ? t({ id: 'Benar', en: 'True' }, ctx.lang) : t({ id: 'Salah', en: 'False' }, ctx.lang))),
    data: { truth: s.truth },
  };
}

function makeSequence(ctx: GameContext): Puzzle {
  const kind = ctx.r(3);
  let terms: number[];
  let next: number;
  let hintText: string;
  if (kind === 0) {
    const first = 4 + ctx.r(8);
    const k = 3 + ctx.r(5);
    terms = [first, first + k, first + 2 * k];
    next = first + 3 * k;
    hintText = t({ id: 'Setiap angka naik dengan selisih tetap.', en: 'Each number increases by a fixed gap.' }, ctx.lang);
  } else if (kind === 1) {
    const first = 2 + ctx.r(4);
    terms = [first, 2 * first, 4 * first];
    next = 8 * first;
    hintText = t({ id: 'Setiap angka dikali pola yang sama.', en: 'Each number is multiplied by the same factor.' }, ctx.lang);
  } else {
    const a = 1 + ctx.r(4);
    const b = a + 2 + ctx.r(3);
    terms = [a, b, a + b];
    next = b + a + b;
    hintText = t({ id: 'Angka berikut = jumlah dua angka sebelumnya.', en: 'Next number is sum of previous two.' }, ctx.lang);
  }
  return { prompt: t({ id: 'Lanjutkan urutan:', en: 'Continue the sequence:' }, ctx.lang), detail: `${terms.join(', ')}, ?`, controls: field('number', { id: 'Cek', en: 'Check' }), data: { answer: next, hint: hintText } };
}

function makeOdd(ctx: GameContext): Puzzle {
  const sets = t(ODD_ONE_OUT_SETS, ctx.lang);
  const set = sets[ctx.r(sets.length)];
  return { prompt: set.prompt, controls: buttons(shuffle(set.options, ctx.r)), data: { answer: set.answer } };
}

function makeCipher(ctx: GameContext): Puzzle {
  const words = t(SCRAMBLE_WORDS, ctx.lang);
  const word = words[ctx.r(words.length)].toLowerCase();
  const s = 1 + ctx.r(3);
  return {
    prompt: t({ id: 'Decode kata ini:', en: 'Decode this word:' }, ctx.lang),
    detail: `${caesar(word, s)} — ${fill('Hint: Caesar shift +{s}.', { s })}`,
    controls: field('text', { id: 'Decode', en: 'Decode' }),
    data: { word, s },
  };
}

function makePrime(ctx: GameContext): Puzzle {
  const n = 11 + ctx.r(80);
  return {
    prompt: t({ id: 'Apakah angka ini prima?', en: 'Is this number prime?' }, ctx.lang),
    detail: String(n),
    controls: buttons(['prime', 'not'], (v) => (v === 'prime' ? t({ id: 'Prima', en: 'Prime' }, ctx.lang) : t({ id: 'Bukan', en: 'Not Prime' }, ctx.lang))),
    data: { n },
  };
}

function makeGrid(ctx: GameContext): Puzzle {
  const c = GRID_CELLS[ctx.r(GRID_CELLS.length)];
  return { prompt: fill(t({ id: 'Cari sel {c} secepat mungkin.', en: 'Find cell {c} as fast as possible.' }, ctx.lang), { c }), controls: buttons(GRID_CELLS), data: { answer: c } };
}

const norm = (s: string) => s.trim().toLowerCase();

export const MINI_GAMES: readonly MiniGame[] = [
  {
    id: 'guess_number',
    title: { id: 'Tebak Angka', en: 'Guess Number' },
    description: { id: 'Tebak angka 1-20 dalam 6 percobaan.', en: 'Guess 1-20 in 6 attempts.' },
    seconds: 45,
    make: (ctx) => makeGuess(ctx),
    answer(p, input, ctx) {
      const guess = numberOf(input);
      const { target, attempts } = p.data as { target: number; attempts: number };
      if (guess === null || guess < 1 || guess > 20) return hint(p, t({ id: 'Masukkan angka 1-20 ya.', en: 'Please enter a number between 1 and 20.' }, ctx.lang));
      if (guess === target) return { outcome: 'win', text: fill(t({ id: 'Benar! Targetnya {x}.', en: 'Correct! Target was {x}.' }, ctx.lang), { x: target }), next: makeGuess(ctx) };
      const left = attempts - 1;
      if (left <= 0) return { outcome: 'loss', text: fill(t({ id: 'Kesempatan habis. Angka yang benar {x}.', en: 'No attempts left. Correct number was {x}.' }, ctx.lang), { x: target }), next: makeGuess(ctx) };
      const text = guess < target ? t({ id: 'Terlalu kecil. Sisa {n} percobaan.', en: 'Too low. {n} attempt(s) left.' }, ctx.lang) : t({ id: 'Terlalu besar. Sisa {n} percobaan.', en: 'Too high. {n} attempt(s) left.' }, ctx.lang);
      return hint(makeGuess(ctx, left, target), fill(text, { n: left }));
    },
  },
  {
    id: 'robot_rps',
    title: { id: 'Suit Robot', en: 'Robot RPS' },
    description: { id: 'Batu-kertas-gunting lawan {companion}.', en: 'Rock-paper-scissors vs {companion}.' },
    seconds: 25,
    make: (ctx) => ({
      prompt: fill(t({ id: 'Pilih batu/kertas/gunting untuk lawan {companion}.', en: 'Choose rock/paper/scissors against {companion}.' }, ctx.lang), { companion: ctx.companion }),
      controls: buttons(RPS, (v) => t(RPS_LABELS[v], ctx.lang)),
      data: {},
    }),
    answer(p, you, ctx) {
      const pet = RPS[ctx.r(3)];
      const values = { you, pet, companion: ctx.companion };
      if (you === pet) return hint(p, fill(t({ id: 'Seri! Kalian sama-sama {you}.', en: 'Draw! Both picked {you}.' }, ctx.lang), values));
      if (BEATS[you] === pet) return { outcome: 'win', text: fill(t({ id: 'Menang! Kamu {you} vs {companion} {pet}.', en: 'You win! You played {you} vs {companion} {pet}.' }, ctx.lang), values), next: p };
      return { outcome: 'loss', text: fill(t({ id: 'Kalah tipis. Kamu {you}, {companion} {pet}.', en: 'Close one. You played {you}, {companion} played {pet}.' }, ctx.lang), values), next: p };
    },
  },
  {
    id: 'quick_math',
    title: { id: 'Math Blitz', en: 'Math Blitz' },
    description: { id: 'Jawab hitungan cepat.', en: 'Solve quick arithmetic rounds.' },
    seconds: 35,
    make: makeMath,
    answer(p, input, ctx) {
      const value = numberOf(input);
      const { a, b, op, c } = p.data as { a: number; b: number; op: string; c: number };
      if (value === null) return hint(p, t({ id: 'Isi jawaban angka dulu.', en: 'Enter a numeric answer first.' }, ctx.lang));
      if (value === c) return { outcome: 'win', text: fill(t({ id: 'Jawaban tepat! {a} {op} {b} = {c}.', en: 'Correct! {a} {op} {b} = {c}.' }, ctx.lang), { a, op, b, c }), next: makeMath(ctx) };
      return { outcome: 'loss', text: t({ id: 'Belum tepat, coba lagi.', en: 'Not quite right, try again.' }, ctx.lang), next: p };
    },
  },
  {
    id: 'memory_glow',
    title: { id: 'Memory Glow', en: 'Memory Glow' },
    description: { id: 'Ingat urutan warna.', en: 'Memorize the color order.' },
    seconds: 45,
    make: (ctx) => makeMemory(ctx),
    answer(p, colour, ctx) {
      if (p.revealUntil !== undefined && ctx.now() < p.revealUntil) return { outcome: 'hint', text: '', next: p };
      const seq = p.data.sequence as string[];
      const step = p.data.step as number;
      if (colour !== seq[step]) return { outcome: 'loss', text: t({ id: 'Urutannya belum cocok. Ronde diulang.', en: 'Sequence mismatch. Round restarted.' }, ctx.lang), next: makeMemory(ctx, seq.length) };
      if (step + 1 === seq.length) {
        return { outcome: 'win', text: fill(t({ id: 'Mantap! Memory {n} langkah berhasil.', en: 'Nice! You cleared {n}-step memory sequence.' }, ctx.lang), { n: seq.length }), next: makeMemory(ctx, Math.min(9, seq.length + 1)) };
      }
      const next = { ...p, data: { ...p.data, step: step + 1 } };
      return hint(next, fill(t({ id: 'Bagus, lanjut langkah {i}/{n}.', en: 'Good, continue step {i}/{n}.' }, ctx.lang), { i: step + 2, n: seq.length }));
    },
  },
  {
    id: 'mood_match',
    title: { id: 'Mood Match', en: 'Mood Match' },
    description: { id: 'Tebak mood paling pas.', en: 'Pick the closest mood.' },
    seconds: 30,
    make: makeMood,
    answer(p, m, ctx) {
      const answer = p.data.answer as string;
      return judged(m === answer, fill(t({ id: 'Tepat! Mood yang pas: {m}.', en: 'Correct! Matching mood was: {m}.' }, ctx.lang), { m: answer }), fill(t({ id: 'Belum pas. Jawaban benar: {m}.', en: 'Not this one. Correct answer: {m}.' }, ctx.lang), { m: answer }), ctx, makeMood);
    },
  },
  {
    id: 'pattern_lock',
    title: { id: 'Pattern Lock', en: 'Pattern Lock' },
    description: { id: 'Pecahkan pola angka.', en: 'Crack the number pattern.' },
    seconds: 35,
    make: makePattern,
    answer(p, input, ctx) {
      const value = numberOf(input);
      const x = p.data.answer as number;
      if (value === null) return hint(p, t({ id: 'Masukkan angka jawaban.', en: 'Enter a numeric answer.' }, ctx.lang));
      return judged(value === x, fill(t({ id: 'Pattern lock kebuka! Jawaban {x} benar.', en: 'Pattern unlocked! {x} is correct.' }, ctx.lang), { x }), t({ id: 'Pattern miss. Coba pola baru.', en: 'Pattern miss. Try a new sequence.' }, ctx.lang), ctx, makePattern);
    },
  },
  {
    id: 'reaction_pulse',
    title: { id: 'Reaction Pulse', en: 'Reaction Pulse' },
    description: { id: 'Tap sepresisi mungkin.', en: 'Tap at the perfect timing.' },
    seconds: 20,
    make: makePulse,
    answer(p, _tap, ctx) {
      const { target, startedAt } = p.data as { target: number; startedAt: number };
      const elapsed = Math.round(ctx.now() - startedAt);
      const off = Math.abs(elapsed - target);
      const grade = pulseOutcome(off);
      const text =
        grade === 'perfect'
          ? t({ id: 'Perfect pulse! Selisih cuma {off}ms.', en: 'Perfect pulse! Only {off}ms off.' }, ctx.lang)
          : grade === 'almost'
            ? t({ id: 'Nyaris sempurna! Selisih {off}ms.', en: 'Almost perfect! {off}ms off.' }, ctx.lang)
            : t({ id: 'Miss tempo. Target {target}ms, kamu {elapsed}ms.', en: 'Tempo miss. Target {target}ms, you hit {elapsed}ms.' }, ctx.lang);
      return { outcome: grade === 'miss' ? 'loss' : 'win', text: fill(text, { off, target, elapsed }), next: makePulse(ctx) };
    },
  },
  {
    id: 'color_hunt',
    title: { id: 'Color Hunt', en: 'Color Hunt' },
    description: { id: 'Cari warna target cepat.', en: 'Find target color quickly.' },
    seconds: 28,
    make: makeColor,
    answer(p, c, ctx) {
      const answer = p.data.answer as string;
      return judged(c === answer, fill(t({ id: 'Target warna {c} ketemu!', en: 'Target color {c} found!' }, ctx.lang), { c: answer }), fill(t({ id: 'Belum tepat. Targetnya {c}.', en: 'Not this one. Target was {c}.' }, ctx.lang), { c: answer }), ctx, makeColor);
    },
  },
  {
    id: 'word_scramble',
    title: { id: 'Word Scramble', en: 'Word Scramble' },
    description: { id: 'Susun ulang kata acak.', en: 'Unscramble the shuffled word.' },
    seconds: 45,
    make: makeScramble,
    answer(p, input, ctx) {
      const w = p.data.word as string;
      if (norm(input) === '') return hint(p, t({ id: 'Isi jawaban kata dulu.', en: 'Enter your word answer.' }, ctx.lang));
      return judged(norm(input) === w, fill(t({ id: 'Kata benar: {w}.', en: 'Correct word: {w}.' }, ctx.lang), { w }), fill(t({ id: 'Belum pas. Kata yang benar: {w}.', en: 'Not quite. Correct word: {w}.' }, ctx.lang), { w }), ctx, makeScramble);
    },
  },
  {
    id: 'logic_gate',
    title: { id: 'Logic Gate', en: 'Logic Gate' },
    description: { id: 'Tebak benar atau salah.', en: 'Answer true or false.' },
    seconds: 30,
    make: makeLogic,
    answer(p, v, ctx) {
      return judged((v === 'true') === p.data.truth, t({ id: 'Logika tepat!', en: 'Logic check passed!' }, ctx.lang), t({ id: 'Belum tepat.', en: 'Not correct this time.' }, ctx.lang), ctx, makeLogic);
    },
  },
  {
    id: 'sequence_next',
    title: { id: 'Sequence Next', en: 'Sequence Next' },
    description: { id: 'Tentukan angka berikut.', en: 'Find the next number.' },
    seconds: 38,
    make: makeSequence,
    answer(p, input, ctx) {
      const value = numberOf(input);
      const x = p.data.answer as number;
      if (value === null) return hint(p, p.data.hint as string);
      return judged(value === x, fill(t({ id: 'Sequence benar! Lanjutan angkanya {x}.', en: 'Correct sequence! Next number is {x}.' }, ctx.lang), { x }), fill(t({ id: 'Belum tepat. Jawaban benar {x}.', en: 'Not yet. Correct answer is {x}.' }, ctx.lang), { x }), ctx, makeSequence);
    },
  },
  {
    id: 'odd_one_out',
    title: { id: 'Odd One Out', en: 'Odd One Out' },
    description: { id: 'Pilih item yang berbeda.', en: 'Pick the odd item.' },
    seconds: 36,
    make: makeOdd,
    answer(p, v, ctx) {
      const x = p.data.answer as string;
      return judged(v === x, t({ id: 'Nice! Kamu nemu item yang beda.', en: 'Nice! You found the odd item.' }, ctx.lang), fill(t({ id: 'Belum tepat. Yang benar: {x}.', en: 'Not this one. Correct answer: {x}.' }, ctx.lang), { x }), ctx, makeOdd);
    },
  },
  {
    id: 'cipher_decode',
    title: { id: 'Cipher Decode', en: 'Cipher Decode' },
    description: { id: 'Pecahkan sandi huruf.', en: 'Decode the letter cipher.' },
    seconds: 48,
    make: makeCipher,
    answer(p, input, ctx) {
      const { word: w, s } = p.data as { word: string; s: number };
      if (norm(input) === '') return hint(p, t({ id: 'Masukkan hasil decode dulu.', en: 'Enter the decoded text first.' }, ctx.lang));
      return judged(norm(input) === w, fill(t({ id: 'Decode sukses! Shift {s} terpecahkan.', en: 'Decode success! Shift {s} solved.' }, ctx.lang), { s }), fill(t({ id: 'Decode miss. Jawaban: {w}.', en: 'Decode miss. Correct answer: {w}.' }, ctx.lang), { w }), ctx, makeCipher);
    },
  },
  {
    id: 'prime_scan',
    title: { id: 'Prime Scan', en: 'Prime Scan' },
    description: { id: 'Deteksi bilangan prima.', en: 'Detect prime numbers.' },
    seconds: 32,
    make: makePrime,
    answer(p, v, ctx) {
      const n = p.data.n as number;
      const prime = isPrime(n);
      const verdict = prime ? t({ id: 'prima', en: 'prime' }, ctx.lang) : t({ id: 'bukan prima', en: 'not prime' }, ctx.lang);
      return judged((v === 'prime') === prime, fill(t({ id: '{n} terdeteksi dengan tepat.', en: '{n} detected correctly.' }, ctx.lang), { n }), fill(t({ id: '{n} ternyata {verdict}.', en: '{n} is actually {verdict}.' }, ctx.lang), { n, verdict }), ctx, makePrime);
    },
  },
  {
    id: 'focus_grid',
    title: { id: 'Focus Grid', en: 'Focus Grid' },
    description: { id: 'Klik koordinat target.', en: 'Tap the target coordinate.' },
    seconds: 24,
    make: makeGrid,
    answer(p, c, ctx) {
      const x = p.data.answer as string;
      return judged(c === x, fill(t({ id: 'Target {c} kena! Fokus kamu tajam.', en: 'Target {c} locked! Sharp focus.' }, ctx.lang), { c: x }), fill(t({ id: 'Miss target. Harusnya {c}.', en: 'Missed target. It was {c}.' }, ctx.lang), { c: x }), ctx, makeGrid);
    },
  },
];

export function gameById(id: string): MiniGame {
  return MINI_GAMES.find((g) => g.id === id) ?? MINI_GAMES[0];
}
