import { describe, expect, it } from 'vitest';
import type { BexoProfile } from './records';
import { mergeProfileProgress } from './profileMerge';

const local = {
  level: 3,
  level_xp: 40,
  bond_level: 30,
  conversation_count: 12,
  active_days: 2,
  hunger: 50,
  energy: 60,
  mood: 'calm',
  last_seen_at: '2030-01-01T00:00:00.000Z',
  growth_stage: 'baby',
} as unknown as BexoProfile;

describe('profile merge', () => {
  it('takes the cloud values rounded and bounded', () => {
    const merged = mergeProfileProgress(local, {
      level: 0.4,
      level_xp: -5,
      bond_level: 140.6,
      conversation_count: 7.5,
      active_days: 0,
      hunger: -1,
      energy: 99.5,
      mood: 'happy',
      last_seen_at: '2031-02-03T04:05:06.000Z',
      growth_stage: 'teen',
    });
    expect(merged).toMatchObject({
      level: 1,
      level_xp: 0,
      bond_level: 100,
      conversation_count: 8,
      active_days: 1,
      hunger: 0,
      energy: 100,
      mood: 'happy',
      last_seen_at: '2031-02-03T04:05:06.000Z',
      growth_stage: 'teen',
    });
  });

  it('falls back to the local values, normalised the same way', () => {
    const merged = mergeProfileProgress({ ...local, level: 0, hunger: 120.2 } as BexoProfile, {
      level: Number.NaN,
      mood: '',
      last_seen_at: 'yesterday',
    });
    expect(merged).toMatchObject({ level: 1, hunger: 100, energy: 60, mood: 'calm', last_seen_at: '2030-01-01T00:00:00.000Z' });
  });

  it('uses the defaults when neither side has a value', () => {
    const merged = mergeProfileProgress({} as BexoProfile, {});
    expect(merged).toMatchObject({ level: 1, level_xp: 0, conversation_count: 0, bond_level: 0, hunger: 0, energy: 0, active_days: 1 });
  });
});
