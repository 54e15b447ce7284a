import { afterEach, describe, expect, it } from 'vitest';
import { addExperience, normalizeLevel, xpRequired } from './levels';
import { defaultProfile, EngineProfile } from './state';
import { deriveMood, growthStage, refreshEngineProfile } from './timeStep';
import { HOUR_MS, iso, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);

// A profile whose four time stamps are all `ago` milliseconds before T0.
function awayFor(ago: number, edit: Partial<EngineProfile> = {}): EngineProfile {
  const at = iso(T0 - ago);
  return {
    ...defaultProfile(T0 - 10 * 24 * HOUR_MS),
    last_seen_at: at,
    last_hunger_at: at,
    last_energy_at: at,
    last_level_decay_at: at,
    active_session_started_at: at,
    ...edit,
  };
}

afterEach(uninstallFakes);

describe('the time step', () => {
  it('after 7,200 s away takes ticks and absence loss, one experience step and no bond step', () => {
    const p = awayFor(7200_000, { hunger: 50, energy: 50, bond_level: 40, level: 1, level_xp: 10 });
    refreshEngineProfile(p, T0);
    expect(p.hunger).toBe(45);
    expect(p.energy).toBe(46);
    expect(p.level_xp).toBe(9);
    expect(p.bond_level).toBe(40);
    expect(p.last_seen_at).toBe(iso(T0));
    expect(p.last_level_decay_at).toBe(iso(T0));
  });

  it('after 25 hours away runs every rate up and empties the needs', () => {
    const p = awayFor(90_000_000, { hunger: 50, energy: 50, bond_level: 60, level: 3, level_xp: 0 });
    refreshEngineProfile(p, T0);
    // 50 hunger ticks; 37 energy ticks; 12 points of absence loss each.
    expect(p.hunger).toBe(0);
    expect(p.energy).toBe(1);
    // 12 experience steps at rate 6 take 72 XP from level 3 with 0: level 2 with 148 - 72.
    expect([p.level, p.level_xp]).toEqual([2, 76]);
    // 8 bond steps at rate 4.
    expect(p.bond_level).toBe(28);
    expect(p.mood).toBe('angry');
    expect(p.active_session_started_at).toBe(iso(T0));
  });

  it('carries the part of a tick that has not elapsed over to the next refresh', () => {
    const p = awayFor(4200_000, { hunger: 80, energy: 80 });
    refreshEngineProfile(p, T0);
    expect([p.hunger, p.energy]).toEqual([78, 79]);
    expect(p.last_hunger_at).toBe(iso(T0 - 600_000));
    expect(p.last_energy_at).toBe(iso(T0 - 1800_000));
    refreshEngineProfile(p, T0 + 1200_000);
    expect([p.hunger, p.energy]).toEqual([77, 78]);
  });

  it('never raises the needs from time stamps in the future', () => {
    const future = iso(T0 + HOUR_MS);
    const p = awayFor(0, { hunger: 30, energy: 30, last_hunger_at: future, last_energy_at: future, last_level_decay_at: future });
    refreshEngineProfile(p, T0);
    expect([p.hunger, p.energy]).toEqual([30, 30]);
  });

  it.each([
    ['a pause of 1,199 s keeps the session', 1199_000, T0 - 1199_000, iso(T0 - 1199_000)],
    ['a pause of 1,200 s starts a new one', 1200_000, T0 - 1200_000, iso(T0)],
    ['a session start in the future is reset', 0, T0 + 60_000, iso(T0)],
  ])('%s', (_name, seenAgo, sessionStart, expected) => {
    const p = awayFor(seenAgo, { active_session_started_at: iso(sessionStart) });
    refreshEngineProfile(p, T0);
    expect(p.active_session_started_at).toBe(expected);
  });

  it.each([
    [0, 1, 'newborn', ['alive_1d']],
    [24 * HOUR_MS - 1, 1, 'newborn', ['alive_1d']],
    [6 * 24 * HOUR_MS, 7, 'infant', ['alive_1d', 'alive_7d']],
    [7 * 24 * HOUR_MS, 8, 'growing', ['alive_1d', 'alive_7d']],
    [100 * 24 * HOUR_MS, 101, 'legend', ['alive_1d', 'alive_7d', 'alive_30d', 'alive_100d']],
  ])('counts age in elapsed days: born %d ms ago is day %d', (age, days, stage, milestones) => {
    const p = awayFor(0, { created_at: iso(T0 - age), milestone_data: ['alive_1d'] });
    refreshEngineProfile(p, T0);
    expect(p.days_alive).toBe(days);
    expect(p.growth_stage).toBe(stage);
    expect(p.milestone_data).toEqual(milestones);
  });

  it('gives a pet that never talked on its first day bond 0 when the bond is small', () => {
    const young = awayFor(0, { created_at: iso(T0 - HOUR_MS), bond_level: 20, conversation_count: 0 });
    refreshEngineProfile(young, T0);
    expect(young.bond_level).toBe(0);
    const talked = awayFor(0, { created_at: iso(T0 - HOUR_MS), bond_level: 20, conversation_count: 1 });
    refreshEngineProfile(talked, T0);
    expect(talked.bond_level).toBe(20);
  });
});

describe('derived mood', () => {
  it.each([
    [2, 90, 0, 'angry'],
    [5, 14, 0, 'angry'],
    [5, 15, 0, 'worried'],
    [14, 90, 0, 'sad'],
    [15, 12, 0, 'sleepy'],
    [15, 28, 90, 'calm'],
    [50, 29, 85, 'playful'],
    [50, 50, 70, 'happy'],
    [50, 50, 45, 'curious'],
    [50, 50, 44, 'idle'],
  ])('hunger %d, energy %d, bond %d: %s', (hunger, energy, bond, mood) => {
    expect(deriveMood({ ...defaultProfile(T0), hunger, energy, bond_level: bond })).toBe(mood);
  });

  it.each([
    [1, 'newborn'],
    [2, 'infant'],
    [30, 'growing'],
    [31, 'companion'],
    [100, 'companion'],
    [101, 'legend'],
  ])('day %d is %s', (days, stage) => {
    expect(growthStage(days)).toBe(stage);
  });
});

describe('levels', () => {
  it('needs 120 + 28 per level above the first', () => {
    expect([xpRequired(1), xpRequired(2), xpRequired(10), xpRequired(0)]).toEqual([120, 148, 372, 120]);
  });

  it.each([
    ['level 2 with 5 XP losing 8', 2, 5, -8, 1, 117],
    ['level 1 with 119 XP gaining 3', 1, 119, 3, 2, 2],
    ['level 1 with 3 XP losing 8', 1, 3, -8, 1, 0],
    ['level 1 gaining two whole levels', 1, 0, 120 + 148 + 5, 3, 5],
  ])('%s', (_name, level, xp, change, newLevel, newXp) => {
    const p = { ...defaultProfile(T0), level, level_xp: xp };
    addExperience(p, change);
    expect([p.level, p.level_xp, p.level_xp_required]).toEqual([newLevel, newXp, xpRequired(newLevel)]);
  });

  it('normalises a stored level and experience that are out of shape', () => {
    const p = { ...defaultProfile(T0), level: 0.4, level_xp: 130.6 };
    normalizeLevel(p);
    expect([p.level, p.level_xp, p.level_xp_required]).toEqual([2, 11, 148]);
  });
});
