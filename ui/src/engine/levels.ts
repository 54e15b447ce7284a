// Level curve, experience and bond arithmetic.
import type { EngineProfile } from './state';
import { clamp, isFiniteNumber } from '../types/numbers';
import { normalizeBond } from './normalise';

export function xpRequired(level: number): number {
  const l = Math.max(1, Math.round(isFiniteNumber(level) ? level : 1));
  return 120 + (l - 1) * 28;
}

export function normalizeLevel(profile: EngineProfile): void {
  let level = Math.max(1, isFiniteNumber(profile.level) ? Math.round(profile.level) : 1);
  let xp = Math.max(0, isFiniteNumber(profile.level_xp) ? Math.round(profile.level_xp) : 0);
  while (xp >= xpRequired(level)) {
    xp -= xpRequired(level);
    level += 1;
  }
  profile.level = level;
  profile.level_xp = xp;
  profile.level_xp_required = xpRequired(level);
}

export function addExperience(profile: EngineProfile, change: number): void {
  normalizeLevel(profile);
  let level = profile.level;
  let xp = profile.level_xp + Math.round(isFiniteNumber(change) ? change : 0);
  while (xp < 0 && level > 1) {
    level -= 1;
    xp += xpRequired(level);
  }
  profile.level = level;
  profile.level_xp = Math.max(0, xp);
  normalizeLevel(profile);
}

export function addBond(profile: EngineProfile, change: number): void {
  const delta = isFiniteNumber(change) ? Math.round(change) : 0;
  profile.bond_level = clamp(normalizeBond(profile.bond_level) + delta, 0, 100);
}
