import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../avatar/seededRandom';
import { generateChatChallenge, isChallengeSkip, judgeChallengeAnswer, scrambleChallengeWord } from './chatChallenge';
import { caesar, gameById, isPrime, MINI_GAMES, pulseOutcome, type GameContext, type Puzzle } from './miniGames';

// A context whose draws come from a fixed list (then 0) and whose clock is set by the test.
function ctx(draws: number[] = [], lang: 'en' | 'id' = 'en') {
  const queue = [...draws];
  const c = { lang, companion: 'Bobo', r: (n: number) => Math.min(Math.max(1, n) - 1, queue.shift() ?? 0), now: () => c.clock, clock: 0 };
  return c as GameContext & { clock: number };
}

describe('mini-game rules', () => {
  it('lists the fifteen games in order with their round lengths', () => {
    expect(MINI_GAMES.map((g) => [g.id, g.seconds])).toEqual([
      ['guess_number', 45], ['robot_rps', 25], ['quick_math', 35], ['memory_glow', 45], ['mood_match', 30],
      ['pattern_lock', 35], ['reaction_pulse', 20], ['color_hunt', 28], ['word_scramble', 45], ['logic_gate', 30],
      ['sequence_next', 38], ['odd_one_out', 36], ['cipher_decode', 48], ['prime_scan', 32], ['focus_grid', 24],
    ]);
  });

  it('guess number: hints, attempts and the loss after the sixth miss', () => {
    const c = ctx([9]); // target 10
    const game = gameById('guess_number');
    let p: Puzzle = game.make(c);
    const cases: Array<[string, string, string]> = [
      ['abc', 'hint', 'Please enter a number between 1 and 20.'],
      ['21', 'hint', 'Please enter a number between 1 and 20.'],
      ['3', 'hint', 'Too low. 5 attempt(s) left.'],
      ['15', 'hint', 'Too high. 4 attempt(s) left.'],
      ['1', 'hint', 'Too low. 3 attempt(s) left.'],
      ['2', 'hint', 'Too low. 2 attempt(s) left.'],
      ['4', 'hint', 'Too low. 1 attempt(s) left.'],
      ['5', 'loss', 'No attempts left. Correct number was 10.'],
    ];
    for (const [input, outcome, text] of cases) {
      const a = game.answer(p, input, c);
      expect([a.outcome, a.text]).toEqual([outcome, text]);
      p = a.next;
    }
    expect(p.data.attempts).toBe(6);
  });

  it('judges one right and one wrong answer of each game as the table says', () => {
    const table: Array<{ id: string; draws: number[]; right: string; wrong: string; win: string; loss: string }> = [
      { id: 'quick_math', draws: [0, 0, 0], right: '10', wrong: '11', win: 'Correct! 6 + 4 = 10.', loss: 'Not quite right, try again.' },
      { id: 'pattern_lock', draws: [9, 0, 0], right: '9', wrong: '8', win: 'Pattern unlocked! 9 is correct.', loss: 'Pattern miss. Try a new sequence.' },
      { id: 'color_hunt', draws: [3], right: 'Gold', wrong: 'Pink', win: 'Target color Gold found!', loss: 'Not this one. Target was Gold.' },
      { id: 'logic_gate', draws: [3], right: 'false', wrong: 'true', win: 'Logic check passed!', loss: 'Not correct this time.' },
      { id: 'sequence_next', draws: [1, 2], right: '32', wrong: '31', win: 'Correct sequence! Next number is 32.', loss: 'Not yet. Correct answer is 32.' },
      { id: 'prime_scan', draws: [78], right: 'prime', wrong: 'not', win: '89 detected correctly.', loss: '89 is actually prime.' },
      { id: 'focus_grid', draws: [4], right: 'B2', wrong: 'A1', win: 'Target B2 locked! Sharp focus.', loss: 'Missed target. It was B2.' },
      { id: 'word_scramble', draws: [5], right: ' SPARK ', wrong: 'spork', win: 'Correct word: spark.', loss: 'Not quite. Correct word: spark.' },
      { id: 'cipher_decode', draws: [1, 2], right: 'neon', wrong: 'noen', win: 'Decode success! Shift 3 solved.', loss: 'Decode miss. Correct answer: neon.' },
    ];
    for (const row of table) {
      const game = gameById(row.id);
      const p = game.make(ctx(row.draws));
      const win = game.answer(p, row.right, ctx());
      const loss = game.answer(p, row.wrong, ctx());
      expect([row.id, win.outcome, win.text]).toEqual([row.id, 'win', row.win]);
      expect([row.id, loss.outcome, loss.text]).toEqual([row.id, 'loss', row.loss]);
    }
  });

  it('memory: presses while shown are ignored, a wrong colour restarts at the same length, nine stays nine', () => {
    const game = gameById('memory_glow');
    const c = ctx([0, 1, 2]);
    const p = game.make(c);
    expect(p.prompt).toBe('Memorize sequence: Cyan • Pink • Green');
    expect(p.revealUntil).toBe(1_500 + 280 * 3);
    expect(game.answer(p, 'Cyan', c).next).toBe(p);
    c.clock = 5_000;
    const wrong = game.answer(p, 'Gold', c);
    expect([wrong.outcome, (wrong.next.data.sequence as string[]).length]).toEqual(['loss', 3]);
    const step = game.answer(p, 'Cyan', c);
    expect([step.outcome, step.text]).toEqual(['hint', 'Good, continue step 2/3.']);
    const nine: Puzzle = { ...p, revealUntil: 0, data: { sequence: Array(9).fill('Cyan'), step: 8 } };
    const done = game.answer(nine, 'Cyan', c);
    expect([done.outcome, done.text, (done.next.data.sequence as string[]).length]).toEqual(['win', 'Nice! You cleared 9-step memory sequence.', 9]);
  });

  it('reaction pulse grades the offset: 120 perfect, 121 almost, 221 a miss', () => {
    expect([0, 120, 121, 220, 221].map(pulseOutcome)).toEqual(['perfect', 'perfect', 'almost', 'almost', 'miss']);
    const game = gameById('reaction_pulse');
    const c = ctx([150]); // target 1000
    const p = game.make(c);
    c.clock = 1_221;
    expect(game.answer(p, 'tap', c)).toMatchObject({ outcome: 'loss', text: 'Tempo miss. Target 1000ms, you hit 1221ms.' });
  });

  it('rock-paper-scissors: win, draw as a hint, loss', () => {
    const game = gameById('robot_rps');
    const p = game.make(ctx());
    expect(game.answer(p, 'paper', ctx([0]))).toMatchObject({ outcome: 'win', text: 'You win! You played paper vs Bobo rock.' });
    expect(game.answer(p, 'rock', ctx([0]))).toMatchObject({ outcome: 'hint', text: 'Draw! Both picked rock.' });
    expect(game.answer(p, 'scissors', ctx([0]))).toMatchObject({ outcome: 'loss', text: 'Close one. You played scissors, Bobo played rock.' });
  });

  it('helpers: primes, the caesar shift with wrap-around and capitals', () => {
    expect([2, 11, 51, 89, 90].map(isPrime)).toEqual([true, true, false, true, false]);
    expect(caesar('Zebra-xyz', 3)).toBe('Cheud-abc');
  });
});

describe('chat challenges', () => {
  it('seed 0 is the math flash 4 + 3 with the first intro, 4 energy, 7 XP, 1 bond, 120 s', () => {
    const c = generateChatChallenge({ language: 'en', companionName: ' Bobo ', userName: '', seed: 0, now: 1_000 });
    expect(c).toMatchObject({
      id: 'math-1000-0',
      kind: 'math_flash',
      answer_type: 'number',
      prompt: 'Bobo has a surprise challenge for you, friend. Math flash: 4 + 3 = ?',
      expected_answers: ['7'],
      attempts_left: 2,
      reward_energy: 4,
      reward_xp: 7,
      reward_bond: 1,
      expires_at: 121_000,
    });
  });

  it('makes each kind by seed with its rewards', () => {
    const rows: Array<[number, string, string, number, number, number]> = [
      [1, 'sequence_lock', 'seq', 5, 12, 2],
      [2, 'reverse_word', 'rev', 6, 9, 2],
      [3, 'odd_even', 'parity', 7, 8, 2],
      [4, 'unscramble', 'unscramble', 5, 13, 2],
    ];
    for (const [seed, kind, prefix, e, x, b] of rows) {
      const c = generateChatChallenge({ language: 'en', companionName: 'K', userName: 'U', seed, now: 5, random: seededRandom(seed) });
      expect([c.kind, c.id.split('-')[0], c.reward_energy, c.reward_xp, c.reward_bond]).toEqual([kind, prefix, e, x, b]);
    }
    const echo = generateChatChallenge({ language: 'id', companionName: 'K', userName: 'U', seed: 5, now: 5, random: () => 0.9 });
    expect([echo.kind, echo.expected_answers, echo.prompt]).toEqual(['echo_code', ['beep bop 105'], 'Mini tantangan otak incoming, U. Kode gema: ketik persis "beep bop 105" dalam satu baris.']);
    const riddle = generateChatChallenge({ language: 'en', companionName: 'K', userName: 'U', seed: 5, now: 5, random: () => 0.1 });
    expect([riddle.kind, riddle.id.split('-')[0], riddle.expected_answers]).toEqual(['echo_code', 'riddle', ['4', 'four']]);
  });

  it('reads answers: numbers anywhere, whole words only, case and hyphens ignored', () => {
    const num = { ...generateChatChallenge({ language: 'en', companionName: 'K', userName: 'U', seed: 0 }), expected_answers: ['42'] };
    const text = { ...num, answer_type: 'text' as const, expected_answers: ['beep bop 105'] };
    const four = { ...num, answer_type: 'text' as const, expected_answers: ['4'] };
    const cases: Array<[typeof num, string, boolean]> = [
      [num, 'I think it is 42!', true],
      [num, '-42', true],
      [num, '43', false],
      [num, '   ', false],
      [text, 'BEEP-bop 105', true],
      [text, 'beep bop 1050', false],
      [four, 'the answer is 4', true],
      [four, '44', false],
    ];
    for (const [challenge, reply, expected] of cases) expect([reply, judgeChallengeAnswer(challenge, reply)]).toEqual([reply, expected]);
  });

  it('skips by the phrases of the language only, as plain substrings', () => {
    expect(isChallengeSkip('id', 'nanti aja ya')).toBe(true);
    expect(isChallengeSkip('en', 'not now please')).toBe(true);
    expect(isChallengeSkip('en', 'nanti')).toBe(false);
    expect(isChallengeSkip('en', 'translater')).toBe(true);
    expect(isChallengeSkip('en', '')).toBe(false);
  });

  it('a scrambled word never comes back unchanged', () => {
    for (let seed = 0; seed < 200; seed += 1) {
      const out = scrambleChallengeWord('glow', seed, seededRandom(seed));
      expect(out.toLowerCase()).not.toBe('glow');
      expect([...out].sort().join('')).toBe('glow'.split('').sort().join(''));
    }
    expect(scrambleChallengeWord('ok', 3)).toBe('ok');
  });
});
