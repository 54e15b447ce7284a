// The pet's time step: needs run down, neglect costs experience and bond, age and mood follow.
import type { EngineProfile } from './state';
import { MILESTONE_DAYS } from './state';
import { isoAt, parseTime, wholeSeconds } from './clock';
import { addExperience, normalizeLevel } from './levels';
import { normalizeBond } from './normalise';

const HUNGER_TICK_S = 1800;
const ENERGY_TICK_S = 2400;
const LONG_ABSENCE_S = 4500;
const ABSENCE_LOSS_STEP_S = 7200;
const ABSENCE_LOSS_CAP = 20;
const NEW_SESSION_S = 1200;
const XP_DECAY_STEP_S = 7200;
const BOND_DECAY_STEP_S = 10800;
const DAY_MS = 86_400_000;

interface MoodRule {
  when: (hunger: number, energy: number, bond: number) => boolean;
  mood: string;
}

const MOOD_RULES: MoodRule[] = [
  { when: (h, e) => h <= 2 || (h <= 5 && e <= 14), mood: 'angry' },
  { when: (h) => h <= 5, mood: 'worried' },
  { when: (h) => h <= 14, mood: 'sad' },
  { when: (_h, e) => e <= 12, mood: 'sleepy' },
  { when: (_h, e) => e <= 28, mood: 'calm' },
  { when: (_h, _e, b) => b >= 85, mood: 'playful' },
  { when: (_h, _e, b) => b >= 70, mood: 'happy' },
  { when: (_h, _e, b) => b >= 45, mood: 'curious' },
];

export function deriveMood(profile: EngineProfile): string {
  const rule = MOOD_RULES.find((r) => r.when(profile.hunger, profile.energy, profile.bond_level));
  return rule ? rule.mood : 'idle';
}

const GROWTH_STAGES: Array<[number, string]> = [
  [1, 'newborn'],
  [7, 'infant'],
  [30, 'growing'],
  [100, 'companion'],
];

export function growthStage(daysAlive: number): string {
  const stage = GROWTH_STAGES.find(([upTo]) => daysAlive <= upTo);
  return stage ? stage[1] : 'legend';
}

// Day 1 is the first 24 hours after birth; an unreadable birth time counts as now.
export function daysAliveAt(createdAt: string, nowMs: number): number {
  const born = parseTime(createdAt) ?? nowMs;
  return Math.max(1, Math.floor((nowMs - born) / DAY_MS) + 1);
}

// A pet that never talked, is in its first day and has a small bond starts from bond 0.
export function applyFirstDayBond(profile: EngineProfile, nowMs: number): void {
  profile.bond_level = normalizeBond(profile.bond_level);
  if (
    profile.conversation_count <= 0 &&
    daysAliveAt(profile.created_at, nowMs) <= 1 &&
    profile.bond_level <= 20
  ) {
    profile.bond_level = 0;
  }
}

function addMilestones(profile: EngineProfile): void {
  for (const day of MILESTONE_DAYS) {
    const key = `alive_${day}d`;
    if (profile.days_alive >= day && !profile.milestone_data.includes(key)) {
      profile.milestone_data.push(key);
    }
  }
}

// Counts whole ticks since a mark (never negative) and moves the mark by exactly those ticks.
function tick(markText: string, fallbackMs: number, nowMs: number, stepS: number): [number, string] {
  const mark = parseTime(markText) ?? fallbackMs;
  const ticks = Math.max(0, Math.floor(wholeSeconds(mark, nowMs) / stepS));
  return [ticks, isoAt(mark + ticks * stepS * 1000)];
}

export function refreshEngineProfile(profile: EngineProfile, nowMs: number): void {
  applyFirstDayBond(profile, nowMs);

  const seenMs = parseTime(profile.last_seen_at) ?? nowMs;
  const absence = Math.max(0, wholeSeconds(seenMs, nowMs));
  const sessionStart = parseTime(profile.active_session_started_at);
  if (absence >= NEW_SESSION_S || (sessionStart !== null && sessionStart > nowMs)) {
    profile.active_session_started_at = isoAt(nowMs);
  }

  const [hungerTicks, hungerMark] = tick(profile.last_hunger_at, seenMs, nowMs, HUNGER_TICK_S);
  profile.hunger = Math.max(0, profile.hunger - hungerTicks);
  profile.last_hunger_at = hungerMark;
  const [energyTicks, energyMark] = tick(profile.last_energy_at, seenMs, nowMs, ENERGY_TICK_S);
  profile.energy = Math.max(0, profile.energy - energyTicks);
  profile.last_energy_at = energyMark;

  if (absence >= LONG_ABSENCE_S) {
    const loss = Math.min(ABSENCE_LOSS_CAP, Math.floor(absence / ABSENCE_LOSS_STEP_S));
    profile.hunger = Math.max(0, profile.hunger - loss);
    profile.energy = Math.max(0, profile.energy - loss);
  }

  const decayMark = parseTime(profile.last_level_decay_at) ?? seenMs;
  const decaySeconds = Math.max(0, wholeSeconds(decayMark, nowMs));
  const xpSteps = Math.floor(decaySeconds / XP_DECAY_STEP_S);
  const bondSteps = Math.floor(decaySeconds / BOND_DECAY_STEP_S);
  const { hunger, energy } = profile;
  const starving = hunger <= 6 && energy <= 6;
  const xpRate =
    1 + +(absence >= 21600) + +(absence >= 86400) + +(hunger <= 12) + +(energy <= 10) + +starving;
  const bondRate =
    1 + +(absence >= 43200) + +(absence >= 172800) + +(hunger <= 10 || energy <= 10) + +starving;
  if (xpSteps > 0) addExperience(profile, -xpSteps * xpRate);
  if (bondSteps > 0) {
    profile.bond_level = Math.max(0, normalizeBond(profile.bond_level) - bondSteps * bondRate);
  }
  const moved = Math.max(xpSteps * XP_DECAY_STEP_S, bondSteps * BOND_DECAY_STEP_S);
  profile.last_level_decay_at = isoAt(decayMark + moved * 1000);

  profile.days_alive = daysAliveAt(profile.created_at, nowMs);
  profile.last_seen_at = isoAt(nowMs);
  addMilestones(profile);
  normalizeLevel(profile);
  profile.mood = deriveMood(profile);
  profile.growth_stage = growthStage(profile.days_alive);
}
