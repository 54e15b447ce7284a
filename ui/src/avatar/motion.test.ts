import { describe, expect, it } from 'vitest';
import { avatarMotionSet, motionGroup, pickOtherIndex } from './motion';

describe('avatarMotionSet', () => {
  it.each([
    [0, 5],
    [1, 6],
    [2, 6],
    [3, 7],
    [5, 8],
    [8, 9],
    [12, 10],
    [400, 10],
  ])('at tier %i has %i entries', (tier, count) => {
    for (const emotion of ['idle', 'happy', 'speaking', 'thinking', 'sad', 'angry', 'surprised']) {
      expect(avatarMotionSet(emotion, tier)).toHaveLength(count);
    }
  });

  it('maps emotions to their groups, unknown words to idle', () => {
    expect(['happy', 'playful', 'excited', 'proud'].map(motionGroup)).toEqual(Array(4).fill('happy'));
    expect(['thinking', 'focused', 'curious', 'confused', 'calm'].map(motionGroup)).toEqual(Array(5).fill('thinking'));
    expect(['sad', 'sleepy', 'worried'].map(motionGroup)).toEqual(Array(3).fill('soft'));
    expect(['blink', 'idle', 'valueOf', 'x'].map(motionGroup)).toEqual(Array(4).fill('idle'));
  });

  it('starts from the group base variants', () => {
    expect(avatarMotionSet('idle', 0).map((v) => v.motionClass)).toEqual([
      '',
      'poddo-idle-tilt',
      'poddo-idle-bounce',
      'poddo-idle-zigzag',
      'poddo-idle-diagonal',
    ]);
    const happy = avatarMotionSet('proud', 0);
    expect(happy[0]).toEqual({
      motionClass: 'poddo-dance',
      mouth: 'beam',
      lampMode: 'party',
      lampSpeedMul: 0.86,
      earSpeedMul: 0.82,
      earAngleOffset: 3,
      glowBoost: 1.08,
    });
    expect(avatarMotionSet('listening', 0)[1].motionClass).toBe('poddo-sing-lg');
    expect(avatarMotionSet('worried', 0)[1]).toMatchObject({ lampMode: 'sleepy', earMode: 'droop', eyeYOffsetShift: 2 });
    expect(avatarMotionSet('angry', 0).every((v) => v.lampMode === 'alert')).toBe(true);
  });

  it('appends the tier variants, named or shared per group', () => {
    const soft = avatarMotionSet('sleepy', 12).slice(5);
    expect(soft.map((v) => v.motionClass)).toEqual([
      'poddo-tier-wave',
      'poddo-tier-glide',
      'poddo-tier-burst',
      'poddo-tier-prism',
      'poddo-tier-chaos',
    ]);
    expect(soft[0]).toMatchObject({ mouth: 'sad', lampSpeedMul: 1.12 });
    expect(soft[3]).toMatchObject({ mouth: 'tiny', lampMode: 'sleepy' });
    expect(soft[4]).toMatchObject({ lampMode: 'sad', lampSpeedMul: 0.56 });

    const idle = avatarMotionSet('idle', 12).slice(5);
    expect(idle[0]).toEqual({ motionClass: 'poddo-tier-wave', lampSpeedMul: 0.94, earSpeedMul: 0.92, glowBoost: 1.06 });
    expect(idle[2].lampMode).toBeUndefined();
    expect(idle[3].mouth).toBeUndefined();
    expect(idle[4].lampMode).toBe('party');

    expect(avatarMotionSet('happy', 5)[7]).toMatchObject({ motionClass: 'poddo-tier-burst', lampMode: 'party' });
    expect(avatarMotionSet('speaking', 3)[6]).toMatchObject({ mouth: 'grin', lampMode: 'party' });
    expect(avatarMotionSet('speaking', 8)[8]).toMatchObject({ motionClass: 'poddo-tier-prism', mouth: 'open' });
    expect(avatarMotionSet('angry', 5)[7]).toMatchObject({ mouth: 'flat', lampMode: 'alert', browAngleOffset: 7 });
    expect(avatarMotionSet('curious', 12)[9]).toMatchObject({ mouth: 'o', lampMode: 'think', eyeShiftXAdd: 2 });
  });

  it('returns a copy, so callers cannot change the tables', () => {
    const list = avatarMotionSet('idle', 0);
    list.pop();
    expect(avatarMotionSet('idle', 0)).toHaveLength(5);
  });
});

describe('pickOtherIndex', () => {
  const draws = (...values: number[]) => {
    let i = 0;
    return () => values[i++];
  };

  it('gives 0 for a single entry and for counts below one', () => {
    expect(pickOtherIndex(0, 1, draws(0.9))).toBe(0);
    expect(pickOtherIndex(3, 0, draws(0.9))).toBe(0);
    expect(pickOtherIndex(3, -2, draws(0.9))).toBe(0);
  });

  it('keeps a different first draw and moves off the current index otherwise', () => {
    expect(pickOtherIndex(0, 5, draws(0.5))).toBe(2);
    expect(pickOtherIndex(2, 5, draws(0.5, 0))).toBe(3);
    expect(pickOtherIndex(4, 5, draws(0.99, 0))).toBe(0);
    expect(pickOtherIndex(4, 5, draws(0.99, 0.99))).toBe(3);
  });

  it('makes every other index equally likely', () => {
    // Enumerate the two draws on a fine grid: each index other than the current one gets the
    // same weight, the current one none.
    const count = 4;
    const current = 1;
    const hits = new Array(count).fill(0);
    const steps = 24;
    for (let a = 0; a < steps; a += 1) {
      for (let b = 0; b < steps; b += 1) {
        hits[pickOtherIndex(current, count, draws((a + 0.5) / steps, (b + 0.5) / steps))] += 1;
      }
    }
    expect(hits[current]).toBe(0);
    expect(new Set(hits.filter((_, i) => i !== current)).size).toBe(1);
  });
});
