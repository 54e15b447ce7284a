import { describe, expect, it } from 'vitest';
import { deriveEvolution } from '../../avatar/evolution';
import { seededRandom } from '../../avatar/seededRandom';
import { busyTone, chooseDragLine, chooseTapLine, LineMemory } from './chooser';
import { buildSequence, playLine, playPick, PLAY_PERFORMS } from './performance';

const perf = deriveEvolution({ level: 1, createdAt: '2030-01-01T00:00:00.000Z', companionName: 'Bobo' }).performance;
const tap = { language: 'en', name: 'Bobo', user: 'Ana', personality: 'work', communication: 'formal', mood: 'idle' };

describe('reaction choosers with a seeded random', () => {
  it('the same seed gives the same tap line; the memory never repeats one', () => {
    const a = chooseTapLine(tap, new LineMemory(10), seededRandom(7));
    const b = chooseTapLine(tap, new LineMemory(10), seededRandom(7));
    expect(a).toEqual(b);
    expect(a.text).toMatch(/^(Certainly|Understood|Noted|Gladly), .+, Ana\. .+\.$/);
    const memory = new LineMemory(2_400);
    const random = seededRandom(3);
    const seen = new Set(Array.from({ length: 60 }, () => chooseTapLine(tap, memory, random).text));
    expect(seen.size).toBe(60);
  });

  it('adds the mood hint for a worried, sad, sleepy or angry pet', () => {
    const rows: Array<[string, string]> = [
      ['sad', 'and I could use a little warmth too.'],
      ['angry', 'and yes, I am getting hungry now.'],
      ['sleepy', 'and my battery asks for a short break.'],
    ];
    for (const [mood, hint] of rows) expect(chooseTapLine({ ...tap, mood }, new LineMemory(10), seededRandom(1)).text.endsWith(hint)).toBe(true);
  });

  it('falls back to the fixed line when every line is remembered', () => {
    const memory = { has: () => true, add: () => {} } as unknown as LineMemory;
    expect(chooseTapLine(tap, memory, seededRandom(1))).toEqual({ text: 'Hey Ana, Bobo is right here. Tiny fun mode now?', sparks: true });
  });

  it('six taps within 22 s while eating are angry from the sixth on; a pause restarts the count', () => {
    let tracker = null;
    const tones: string[] = [];
    for (let i = 0; i < 8; i += 1) {
      const r = busyTone(tracker, 'feeding', 1_000 * i, () => 0.99);
      tracker = r.tracker;
      tones.push(r.tone);
    }
    expect(tones).toEqual(['calm', 'calm', 'calm', 'calm', 'calm', 'angry', 'angry', 'angry']);
    expect(busyTone(tracker, 'feeding', 40_000, () => 0.99).tracker.count).toBe(1);
  });

  it('decides sparks on 56 % of tap lines and 62 % of drag lines', () => {
    const share = (choose: (random: () => number) => boolean) => {
      const random = seededRandom(11);
      return Array.from({ length: 2_000 }, () => choose(random)).filter(Boolean).length / 2_000;
    };
    // A memory that keeps nothing, so no draw falls back to the fixed line.
    const forgetful = new LineMemory(0);
    const drag = { language: 'en', name: 'Bobo', user: 'Ana', distance: 50, activity: 'idle' };
    expect(share((r) => chooseTapLine(tap, forgetful, r).sparks)).toBeCloseTo(0.56, 1);
    expect(share((r) => chooseDragLine(drag, forgetful, r).sparks)).toBeCloseTo(0.62, 1);
  });

  it('drag lines carry the distance phrase and the activity hint', () => {
    const line = chooseDragLine({ language: 'en', name: 'Bobo', user: 'Ana', distance: 300, activity: 'resting' }, new LineMemory(10), () => 0.1);
    expect(line.text).toContain('Big slide detected.');
    expect(line.text.endsWith('I am resting too, so soft movement helps.')).toBe(true);
  });
});

describe('performances', () => {
  it('a sing sequence starts and ends with speaking and never repeats an entry', () => {
    for (let seed = 1; seed < 40; seed += 1) {
      const s = buildSequence('sing', perf, [], seededRandom(seed));
      expect(s.steps[0]).toBe('speaking');
      expect(s.steps.at(-1)).toBe('speaking');
      s.steps.forEach((e, i) => i > 0 && expect(e).not.toBe(s.steps[i - 1]));
    }
  });

  it('a recent fingerprint is not built again', () => {
    const first = buildSequence('dance', perf, [], seededRandom(5));
    const second = buildSequence('dance', perf, [first.fingerprint], seededRandom(5));
    expect(second.fingerprint).not.toBe(first.fingerprint);
  });

  it('the play pick leaves out the last picks and a running kind', () => {
    const random = seededRandom(9);
    for (let i = 0; i < 50; i += 1) expect(['sing', 'dance', 'spin']).not.toContain(playPick(0, perf, ['sing', 'dance'], 'spin', random));
  });

  it('a refused play (sad) is not a performing emotion; the play line names the bond', () => {
    expect(PLAY_PERFORMS.has('sad')).toBe(false);
    const line = playLine({ language: 'en', kind: 'spin', name: 'Bobo', user: 'Ana', bond: 104.6, seed: 0 }, []);
    expect(line.content).toContain('Bond 100/100 with you, Ana.');
    expect(['excited', 'surprised', 'playful', 'happy']).toContain(line.emotion);
  });
});
