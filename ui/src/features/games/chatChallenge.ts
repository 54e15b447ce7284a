// Chat challenges: a small puzzle made from a seed, and the reading of the user's reply.
import { fill, languageOf, t } from '../../types/language';
import { DEFAULT_PET_NAME } from '../../types/names';
import type { Language } from '../../types/records';

export interface ChatChallenge {
  id: string;
  kind: 'math_flash' | 'sequence_lock' | 'reverse_word' | 'odd_even' | 'unscramble' | 'echo_code';
  answer_type: 'number' | 'text';
  prompt: string;
  hint: string;
  expected_answers: string[];
  attempts_left: number;
  reward_energy: number;
  reward_xp: number;
  reward_bond: number;
  created_at: number;
  expires_at: number;
}

export const CHALLENGE_WORDS: Record<Language, string[]> = {
  id: ['neon', 'lucu', 'cerah', 'teman', 'orbit', 'robot', 'glow', 'imut', 'signal', 'bintang'],
  en: ['neon', 'spark', 'orbit', 'friend', 'robot', 'glow', 'smile', 'cuddle', 'pulse', 'starlight'],
};

export const CHALLENGE_SKIP_PHRASES: Record<Language, string[]> = {
  id: ['skip', 'lewat', 'nanti', 'ga dulu', 'tidak dulu', 'batal challenge', 'cancel challenge'],
  en: ['skip', 'later', 'not now', 'cancel challenge', 'pass challenge', 'maybe later'],
};

export const CHALLENGE_RIDDLES: Record<Language, Array<{ prompt: string; hint: string; answers: string[] }>> = {
  id: [
    { prompt: 'Riddle mini: 1 kg besi vs 1 kg kapas, mana lebih berat?', hint: 'Beratnya sama, cuma bentuknya beda.', answers: ['sama', 'beratnya sama', 'equal', 'same'] },
    { prompt: 'Kode logika: Aku punya 3 baterai, kamu kasih 2, lalu kupakai 1. Sisa berapa?', hint: 'Mulai dari total dulu, baru kurangi yang dipakai.', answers: ['4', 'empat'] },
  ],
  en: [
    { prompt: 'Mini riddle: 1 kg iron vs 1 kg cotton, which is heavier?', hint: 'They weigh the same; only the material differs.', answers: ['same', 'equal', 'both', 'both same'] },
    { prompt: 'Logic code: I have 3 batteries, you give me 2, then I use 1. How many left?', hint: 'Find total first, then subtract what was used.', answers: ['4', 'four'] },
  ],
};

const INTROS: Array<{ en: string; id: string }> = [
  { en: '{name} has a surprise challenge for you, {user}.', id: '{name} punya challenge kejutan buat kamu, {user}.' },
  { en: 'Tiny brain-game incoming, {user}.', id: 'Mini tantangan otak incoming, {user}.' },
  { en: '{name} is opening a random quest for you.', id: '{name} buka quest random sekarang.' },
  { en: 'Spontaneous challenge mode ON, {user}.', id: 'Mode challenge spontan ON, {user}.' },
];

const KINDS: ChatChallenge['kind'][] = ['math_flash', 'sequence_lock', 'reverse_word', 'odd_even', 'unscramble', 'echo_code'];

// Shuffles the letters of a word from a seed; never gives the word back (it rotates instead).
export function scrambleChallengeWord(word: string, seed: number, random: () => number = Math.random): string {
  const letters = Array.from(word);
  if (letters.length <= 2) return word;
  for (let j = letters.length - 1; j >= 1; j -= 1) {
    const k = Math.abs(seed + 13 * j + Math.floor(random() * 999)) % (j + 1);
    [letters[j], letters[k]] = [letters[k], letters[j]];
  }
  const out = letters.join('');
  if (out.toLowerCase() !== word.toLowerCase()) return out;
  const chars = Array.from(word);
  return [...chars.slice(1), chars[0]].join('');
}

export interface ChallengeRequest {
  language: string;
  companionName: string;
  userName: string;
  seed: number;
  now?: number;
  random?: () => number;
}

export function generateChatChallenge(req: ChallengeRequest): ChatChallenge {
  const L: Language = languageOf(req.language);
  const random = req.random ?? Math.random;
  const name = req.companionName.trim() || DEFAULT_PET_NAME;
  const user = req.userName.trim() || t({ id: 'teman', en: 'friend' }, L);
  const i = Math.abs(Math.trunc(req.seed));
  const now = req.now ?? Date.now();
  const kind = KINDS[i % 6];
  const introPair = INTROS[i % 4];
  const intro = fill(t(introPair, L), { name, user });
  const E = 4 + (i % 4);
  const X = 7 + (i % 6);
  const B = 1 + (i % 2);
  const q4 = Math.floor(i / 4);
  const q8 = Math.floor(i / 8);

  let prefix: string;
  let body: string;
  let hint: string;
  let answerType: ChatChallenge['answer_type'] = 'text';
  let expected: string[];
  let rewards = [E, X, B];
  let actualKind = kind;

  switch (kind) {
    case 'math_flash': {
      const a = 4 + (i % 22);
      const b = 3 + (q4 % 19);
      const op = ['+', '-', 'x'][i % 3];
      const left = op === '-' ? Math.max(a, b) : a;
      const right = op === '-' ? Math.min(a, b) : b;
      const result = op === '+' ? a + b : op === 'x' ? a * b : left - right;
      prefix = 'math';
      answerType = 'number';
      expected = [String(result)];
      body = t({ id: `Hitung kilat: ${left} ${op} ${right} = ?`, en: `Math flash: ${left} ${op} ${right} = ?` }, L);
      hint = t({ id: 'Hint cepat: hitung pelan, lalu kirim angka jawabannya.', en: 'Quick hint: do it step by step, then send only the number.' }, L);
      break;
    }
    case 'sequence_lock': {
      const s = 2 + (i % 9);
      const k = 2 + (q8 % 7);
      prefix = 'seq';
      answerType = 'number';
      expected = [String(s + 4 * k)];
      body = t({ id: 'Kunci pola: ', en: 'Sequence lock: ' }, L) + [s, s + k, s + 2 * k, s + 3 * k].join(', ') + ', ... ?';
      hint = t({ id: 'Hint: selisih antar angka selalu sama.', en: 'Hint: the jump between numbers stays constant.' }, L);
      rewards = [E, X + 4, B];
      break;
    }
    case 'reverse_word': {
      const w = t(CHALLENGE_WORDS, L)[i % 10];
      prefix = 'rev';
      expected = [Array.from(w).reverse().join('').toLowerCase()];
      body = [t({ id: 'Tantangan balik kata: tulis', en: 'Reverse challenge: type' }, L), `"${w}"`, t({ id: 'dari belakang.', en: 'backward.' }, L)].join(' ');
      hint = t({ id: 'Hint: baca hurufnya dari kanan ke kiri.', en: 'Hint: read the letters from right to left.' }, L);
      rewards = [E, X, B + 1];
      break;
    }
    case 'odd_even': {
      const n = 12 + (i % 87);
      prefix = 'parity';
      expected = n % 2 === 1 ? ['odd', 'ganjil'] : ['even', 'genap'];
      body = t({ id: `Angka ${n} itu ganjil atau genap?`, en: `Is ${n} odd or even?` }, L);
      hint = t({ id: 'Hint: angka yang berakhir 0,2,4,6,8 itu genap.', en: 'Hint: numbers ending with 0,2,4,6,8 are even.' }, L);
      rewards = [E, X - 2, B];
      break;
    }
    case 'unscramble': {
      const w = t(CHALLENGE_WORDS, L)[(i + 3) % 10];
      prefix = 'unscramble';
      expected = [w.toLowerCase()];
      body = `${t({ id: 'Susun kata acak ini:', en: 'Unscramble this word:' }, L)} "${scrambleChallengeWord(w, i + 111, random)}".`;
      hint = t({ id: 'Hint: ini kata pendek yang berhubungan dengan vibe Kivoro.', en: 'Hint: it is one short word related to Kivoro vibes.' }, L);
      rewards = [E + 1, X + 2, B + 1];
      break;
    }
    default: {
      if (random() < 0.3) {
        const riddle = t(CHALLENGE_RIDDLES, L)[i % 2];
        prefix = 'riddle';
        expected = [...riddle.answers];
        body = riddle.prompt;
        hint = riddle.hint;
        rewards = [E + 2, X + 4, B + 1];
      } else {
        const m = 100 + (i % 899);
        prefix = 'echo';
        expected = [`beep bop ${m}`];
        body = [t({ id: 'Kode gema: ketik persis', en: 'Echo code: type exactly' }, L), `"beep bop ${m}"`, t({ id: 'dalam satu baris.', en: 'in one line.' }, L)].join(' ');
        hint = t({ id: 'Hint: ejaan dan spasinya harus sama persis.', en: 'Hint: keep spelling and spacing exactly the same.' }, L);
        rewards = [E + 2, X + 2, B];
      }
      actualKind = 'echo_code';
    }
  }

  return {
    id: `${prefix}-${now}-${i}`,
    kind: actualKind,
    answer_type: answerType,
    prompt: `${intro} ${body}`,
    hint,
    expected_answers: expected,
    attempts_left: 2,
    reward_energy: rewards[0],
    reward_xp: rewards[1],
    reward_bond: rewards[2],
    created_at: now,
    expires_at: now + 120_000 + (i % 45_000),
  };
}

export function normalizeAnswerText(text: string): string {
  return text
    .toLowerCase()
    .replace(/[`'"~_*()[\]{}<>]/g, ' ')
    .replace(/[.,!?;:/\\|-]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

export function firstInteger(text: string): number | null {
  const found = /-?\d+/.exec(text);
  return found ? Number(found[0]) : null;
}

export function judgeChallengeAnswer(challenge: ChatChallenge, text: string): boolean {
  const n = normalizeAnswerText(text);
  if (n === '') return false;
  if (challenge.answer_type === 'number') {
    const value = firstInteger(n);
    return value !== null && challenge.expected_answers.some((e) => Number.parseInt(e, 10) === value);
  }
  return challenge.expected_answers.some((raw) => {
    const e = normalizeAnswerText(raw);
    return e !== '' && (n === e || n.startsWith(`${e} `) || n.endsWith(` ${e}`) || n.includes(` ${e} `));
  });
}

export function isChallengeSkip(language: string, text: string): boolean {
  const n = normalizeAnswerText(text);
  if (n === '') return false;
  const phrases = t(CHALLENGE_SKIP_PHRASES, language);
  return phrases.some((p) => n.includes(normalizeAnswerText(p)));
}
