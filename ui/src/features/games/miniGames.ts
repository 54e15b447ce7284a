// The fifteen mini-games as data: each makes a puzzle and judges an answer into a win, a loss
// or a hint, with the puzzle that follows. Pure: the random source and the clock come in.
import type { Bilingual } from '../../types/language';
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

const say = (ctx: GameContext, id: string, en: string) => (ctx.lang === 'en' ? en : id);
const fill = (text: string, values: Record<string, string | number>) =>
  Object.entries(values).reduce((t, [k, v]) => t.split(`{${k}}`).join(String(v)), text);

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
const field = (kind: 'number' | 'text', id: string, en: string): Controls => ({ kind, button: { id, en } });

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

const guessPrompt = (ctx: GameContext, n: number) => fill(say(ctx, 'Tebak angka 1-20. Sisa percobaan: {n}.', 'Guess a number from 1-20. Attempts left: {n}.'), { n });

function makeGuess(ctx: GameContext, attempts = 6, target = 1 + ctx.r(20)): Puzzle {
  return { prompt: guessPrompt(ctx, attempts), controls: field('number', 'Coba', 'Try'), data: { target, attempts } };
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
  return { prompt: say(ctx, 'Jawab cepat:', 'Solve quickly:'), detail: `${a} ${op} ${b} = ?`, controls: field('number', 'Jawab', 'Answer'), data: { a, b, op, c: op === '+' ? a + b : a - b } };
}

function makeMemory(ctx: GameContext, n = 3): Puzzle {
  const sequence = Array.from({ length: n }, () => GAME_COLORS[ctx.r(5)]);
  return {
    prompt: say(ctx, 'Hafalkan urutan: ', 'Memorize sequence: ') + sequence.join(' • '),
    controls: buttons(GAME_COLORS),
    revealUntil: ctx.now() + 1_500 + 280 * n,
    data: { sequence, step: 0 },
  };
}

// Memory after the sequence has been shown.
export function memoryRepeatLine(ctx: GameContext, p: Puzzle): string {
  const seq = p.data.sequence as string[];
  return fill(say(ctx, 'Ulangi urutan warna ({i}/{n}).', 'Repeat sequence ({i}/{n}).'), { i: (p.data.step as number) + 1, n: seq.length });
}

function makeMood(ctx: GameContext): Puzzle {
  const answer = GAME_MOODS[ctx.r(GAME_MOODS.length)];
  return {
    prompt: fill(say(ctx, '{companion} lagi vibe apa? Pilih mood yang paling cocok.', 'What vibe is {companion} in? Pick the closest mood.'), { companion: ctx.companion }),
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
    prompt: product ? say(ctx, 'Pola perkalian tetap.', 'Constant multiplication pattern.') : say(ctx, 'Pola tambah konstan.', 'Constant addition pattern.'),
    detail: `${terms.slice(0, 3).join(' • ')} • ?`,
    controls: field('number', 'Unlock', 'Unlock'),
    data: { answer: terms[3] },
  };
}

function makePulse(ctx: GameContext): Puzzle {
  const target = 850 + ctx.r(1100);
  return {
    prompt: fill(say(ctx, 'Tap saat merasa sudah {target}ms sejak ronde dimulai.', 'Tap when you feel {target}ms has passed.'), { target }),
    controls: buttons(['tap'], () => say(ctx, 'Tap Sekarang', 'Tap Now')),
    data: { target, startedAt: ctx.now() },
  };
}

function makeColor(ctx: GameContext): Puzzle {
  const c = GAME_COLORS[ctx.r(5)];
  return { prompt: fill(say(ctx, 'Target warna: {c}', 'Target color: {c}'), { c }), controls: buttons(GAME_COLORS), data: { answer: c } };
}

function makeScramble(ctx: GameContext): Puzzle {
  const words = SCRAMBLE_WORDS[ctx.lang];
  const word = words[ctx.r(words.length)];
  return { prompt: say(ctx, 'Susun kata ini:', 'Unscramble this word:'), detail: scramble(word, ctx.r), controls: field('text', 'Kirim', 'Submit'), data: { word } };
}

function makeLogic(ctx: GameContext): Puzzle {
  const s = LOGIC_STATEMENTS[ctx.r(LOGIC_STATEMENTS.length)];
  return {
    prompt: ctx.lang === 'en' ? s.en : s.id,
    controls: buttons(['true', 'false'], (v) => (v === 'true' ? say(ctx, 'Benar', 'True') : say(ctx, 'Salah', 'False'))),
    data: { truth: s.truth },
  };
}

function makeSequence(ctx: GameContext): Puzzle {
  const kind = ctx.r(3);
  let terms: number[];
  let next: number;
  let hintText: string;
  if (kind === 0) {
    const t = 4 + ctx.r(8);
    const k = 3 + ctx.r(5);
    terms = [t, t + k, t + 2 * k];
    next = t + 3 * k;
    hintText = say(ctx, 'Setiap angka naik dengan selisih tetap.', 'Each number increases by a fixed gap.');
  } else if (kind === 1) {
    const t = 2 + ctx.r(4);
    terms = [t, 2 * t, 4 * t];
    next = 8 * t;
    hintText = say(ctx, 'Setiap angka dikali pola yang sama.', 'Each number is multiplied by the same factor.');
  } else {
    const a = 1 + ctx.r(4);
    const b = a + 2 + ctx.r(3);
    terms = [a, b, a + b];
    next = b + a + b;
    hintText = say(ctx, 'Angka berikut = jumlah dua angka sebelumnya.', 'Next number is sum of previous two.');
  }
  return { prompt: say(ctx, 'Lanjutkan urutan:', 'Continue the sequence:'), detail: `${terms.join(', ')}, ?`, controls: field('number', 'Cek', 'Check'), data: { answer: next, hint: hintText } };
}

function makeOdd(ctx: GameContext): Puzzle {
  const sets = ODD_ONE_OUT_SETS[ctx.lang];
  const set = sets[ctx.r(sets.length)];
  return { prompt: set.prompt, controls: buttons(shuffle(set.options, ctx.r)), data: { answer: set.answer } };
}

function makeCipher(ctx: GameContext): Puzzle {
  const words = SCRAMBLE_WORDS[ctx.lang];
  const word = words[ctx.r(words.length)].toLowerCase();
  const s = 1 + ctx.r(3);
  return {
    prompt: say(ctx, 'Decode kata ini:', 'Decode this word:'),
    detail: `${caesar(word, s)} — ${fill('Hint: Caesar shift +{s}.', { s })}`,
    controls: field('text', 'Decode', 'Decode'),
    data: { word, s },
  };
}

function makePrime(ctx: GameContext): Puzzle {
  const n = 11 + ctx.r(80);
  return {
    prompt: say(ctx, 'Apakah angka ini prima?', 'Is this number prime?'),
    detail: String(n),
    controls: buttons(['prime', 'not'], (v) => (v === 'prime' ? say(ctx, 'Prima', 'Prime') : say(ctx, 'Bukan', 'Not Prime'))),
    data: { n },
  };
}

function makeGrid(ctx: GameContext): Puzzle {
  const c = GRID_CELLS[ctx.r(GRID_CELLS.length)];
  return { prompt: fill(say(ctx, 'Cari sel {c} secepat mungkin.', 'Find cell {c} as fast as possible.'), { c }), controls: buttons(GRID_CELLS), data: { answer: c } };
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
      if (guess === null || guess < 1 || guess > 20) return hint(p, say(ctx, 'Masukkan angka 1-20 ya.', 'Please enter a number between 1 and 20.'));
      if (guess === target) return { outcome: 'win', text: fill(say(ctx, 'Benar! Targetnya {x}.', 'Correct! Target was {x}.'), { x: target }), next: makeGuess(ctx) };
      const left = attempts - 1;
      if (left <= 0) return { outcome: 'loss', text: fill(say(ctx, 'Kesempatan habis. Angka yang benar {x}.', 'No attempts left. Correct number was {x}.'), { x: target }), next: makeGuess(ctx) };
      const text = guess < target ? say(ctx, 'Terlalu kecil. Sisa {n} percobaan.', 'Too low. {n} attempt(s) left.') : say(ctx, 'Terlalu besar. Sisa {n} percobaan.', 'Too high. {n} attempt(s) left.');
      return hint(makeGuess(ctx, left, target), fill(text, { n: left }));
    },
  },
  {
    id: 'robot_rps',
    title: { id: 'Suit Robot', en: 'Robot RPS' },
    description: { id: 'Batu-kertas-gunting lawan Kivoro.', en: 'Rock-paper-scissors vs Kivoro.' },
    seconds: 25,
    make: (ctx) => ({
      prompt: say(ctx, 'Pilih batu/kertas/gunting untuk lawan Kivoro.', 'Choose rock/paper/scissors against Kivoro.'),
      controls: buttons(RPS, (v) => (ctx.lang === 'en' ? RPS_LABELS[v].en : RPS_LABELS[v].id)),
      data: {},
    }),
    answer(p, you, ctx) {
      const pet = RPS[ctx.r(3)];
      const values = { you, pet, companion: ctx.companion };
      if (you === pet) return hint(p, fill(say(ctx, 'Seri! Kalian sama-sama {you}.', 'Draw! Both picked {you}.'), values));
      if (BEATS[you] === pet) return { outcome: 'win', text: fill(say(ctx, 'Menang! Kamu {you} vs {companion} {pet}.', 'You win! You played {you} vs {companion} {pet}.'), values), next: p };
      return { outcome: 'loss', text: fill(say(ctx, 'Kalah tipis. Kamu {you}, {companion} {pet}.', 'Close one. You played {you}, {companion} played {pet}.'), values), next: p };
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
      if (value === null) return hint(p, say(ctx, 'Isi jawaban angka dulu.', 'Enter a numeric answer first.'));
      if (value === c) return { outcome: 'win', text: fill(say(ctx, 'Jawaban tepat! {a} {op} {b} = {c}.', 'Correct! {a} {op} {b} = {c}.'), { a, op, b, c }), next: makeMath(ctx) };
      return { outcome: 'loss', text: say(ctx, 'Belum tepat, coba lagi.', 'Not quite right, try again.'), next: p };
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
      if (colour !== seq[step]) return { outcome: 'loss', text: say(ctx, 'Urutannya belum cocok. Ronde diulang.', 'Sequence mismatch. Round restarted.'), next: makeMemory(ctx, seq.length) };
      if (step + 1 === seq.length) {
        return { outcome: 'win', text: fill(say(ctx, 'Mantap! Memory {n} langkah berhasil.', 'Nice! You cleared {n}-step memory sequence.'), { n: seq.length }), next: makeMemory(ctx, Math.min(9, seq.length + 1)) };
      }
      const next = { ...p, data: { ...p.data, step: step + 1 } };
      return hint(next, fill(say(ctx, 'Bagus, lanjut langkah {i}/{n}.', 'Good, continue step {i}/{n}.'), { i: step + 2, n: seq.length }));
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
      return judged(m === answer, fill(say(ctx, 'Tepat! Mood yang pas: {m}.', 'Correct! Matching mood was: {m}.'), { m: answer }), fill(say(ctx, 'Belum pas. Jawaban benar: {m}.', 'Not this one. Correct answer: {m}.'), { m: answer }), ctx, makeMood);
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
      if (value === null) return hint(p, say(ctx, 'Masukkan angka jawaban.', 'Enter a numeric answer.'));
      return judged(value === x, fill(say(ctx, 'Pattern lock kebuka! Jawaban {x} benar.', 'Pattern unlocked! {x} is correct.'), { x }), say(ctx, 'Pattern miss. Coba pola baru.', 'Pattern miss. Try a new sequence.'), ctx, makePattern);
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
          ? say(ctx, 'Perfect pulse! Selisih cuma {off}ms.', 'Perfect pulse! Only {off}ms off.')
          : grade === 'almost'
            ? say(ctx, 'Nyaris sempurna! Selisih {off}ms.', 'Almost perfect! {off}ms off.')
            : say(ctx, 'Miss tempo. Target {target}ms, kamu {elapsed}ms.', 'Tempo miss. Target {target}ms, you hit {elapsed}ms.');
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
      return judged(c === answer, fill(say(ctx, 'Target warna {c} ketemu!', 'Target color {c} found!'), { c: answer }), fill(say(ctx, 'Belum tepat. Targetnya {c}.', 'Not this one. Target was {c}.'), { c: answer }), ctx, makeColor);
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
      if (norm(input) === '') return hint(p, say(ctx, 'Isi jawaban kata dulu.', 'Enter your word answer.'));
      return judged(norm(input) === w, fill(say(ctx, 'Kata benar: {w}.', 'Correct word: {w}.'), { w }), fill(say(ctx, 'Belum pas. Kata yang benar: {w}.', 'Not quite. Correct word: {w}.'), { w }), ctx, makeScramble);
    },
  },
  {
    id: 'logic_gate',
    title: { id: 'Logic Gate', en: 'Logic Gate' },
    description: { id: 'Tebak benar atau salah.', en: 'Answer true or false.' },
    seconds: 30,
    make: makeLogic,
    answer(p, v, ctx) {
      return judged((v === 'true') === p.data.truth, say(ctx, 'Logika tepat!', 'Logic check passed!'), say(ctx, 'Belum tepat.', 'Not correct this time.'), ctx, makeLogic);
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
      return judged(value === x, fill(say(ctx, 'Sequence benar! Lanjutan angkanya {x}.', 'Correct sequence! Next number is {x}.'), { x }), fill(say(ctx, 'Belum tepat. Jawaban benar {x}.', 'Not yet. Correct answer is {x}.'), { x }), ctx, makeSequence);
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
      return judged(v === x, say(ctx, 'Nice! Kamu nemu item yang beda.', 'Nice! You found the odd item.'), fill(say(ctx, 'Belum tepat. Yang benar: {x}.', 'Not this one. Correct answer: {x}.'), { x }), ctx, makeOdd);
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
      if (norm(input) === '') return hint(p, say(ctx, 'Masukkan hasil decode dulu.', 'Enter the decoded text first.'));
      return judged(norm(input) === w, fill(say(ctx, 'Decode sukses! Shift {s} terpecahkan.', 'Decode success! Shift {s} solved.'), { s }), fill(say(ctx, 'Decode miss. Jawaban: {w}.', 'Decode miss. Correct answer: {w}.'), { w }), ctx, makeCipher);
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
      const verdict = prime ? say(ctx, 'prima', 'prime') : say(ctx, 'bukan prima', 'not prime');
      return judged((v === 'prime') === prime, fill(say(ctx, '{n} terdeteksi dengan tepat.', '{n} detected correctly.'), { n }), fill(say(ctx, '{n} ternyata {verdict}.', '{n} is actually {verdict}.'), { n, verdict }), ctx, makePrime);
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
      return judged(c === x, fill(say(ctx, 'Target {c} kena! Fokus kamu tajam.', 'Target {c} locked! Sharp focus.'), { c: x }), fill(say(ctx, 'Miss target. Harusnya {c}.', 'Missed target. It was {c}.'), { c: x }), ctx, makeGrid);
    },
  },
];

export function gameById(id: string): MiniGame {
  return MINI_GAMES.find((g) => g.id === id) ?? MINI_GAMES[0];
}
