import { describe, expect, it } from 'vitest';
import { noteStarts, SOUNDS } from './soundEffects';
import { speakingMs, voiceRate } from './voiceRate';

describe('voice rate and sound timing', () => {
  it.each([
    [2.4, 'robot_f1', 1.6 + (2.435 - 1.6) * 0.88],
    [1, 'robot_m1', 1.02],
    [Number.NaN, 'robot_x1', 1.03],
    [0.1, 'robot_f2', 0.78],
  ])('rate %s with %s gives %s', (rate, voice, expected) => {
    expect(voiceRate(rate, voice)).toBeCloseTo(expected, 10);
  });

  it('starts each note after the previous duration and gap', () => {
    const starts = noteStarts(SOUNDS.receive, 10);
    expect(starts[0]).toBeCloseTo(10.005);
    expect(starts[1]).toBeCloseTo(10.005 + 0.05);
    expect(starts[2]).toBeCloseTo(10.005 + 0.05 + 0.06 + 0.02);
  });

  it('bounds the speaking animation', () => {
    expect(speakingMs('')).toBe(650);
    expect(speakingMs('one two three four five six seven eight nine ten', 1)).toBe(3704);
    expect(speakingMs('word '.repeat(500))).toBe(5_600);
  });
});
