// Merges a cloud profile into the local one when the core cannot do it.
import { clamp, isFiniteNumber as finite } from './numbers';
import type { BexoProfile } from './records';

function pickNumber(cloud: unknown, local: unknown, localDefault: number, shape: (n: number) => number): number {
  if (finite(cloud)) return shape(Math.round(cloud));
  return shape(Math.round(finite(local) ? local : localDefault));
}

export function mergeProfileProgress(local: BexoProfile, cloud: Partial<BexoProfile> & Record<string, unknown>): BexoProfile {
  const atLeast = (min: number) => (n: number) => Math.max(min, n);
  const within = (n: number) => clamp(n, 0, 100);
  const cloudSeen = typeof cloud.last_seen_at === 'string' && Number.isFinite(Date.parse(cloud.last_seen_at));
  return {
    ...local,
    ...cloud,
    level: pickNumber(cloud.level, local.level, 1, atLeast(1)),
    level_xp: pickNumber(cloud.level_xp, local.level_xp, 0, atLeast(0)),
    conversation_count: pickNumber(cloud.conversation_count, local.conversation_count, 0, atLeast(0)),
    bond_level: pickNumber(cloud.bond_level, local.bond_level, 0, within),
    hunger: pickNumber(cloud.hunger, local.hunger, 0, within),
    energy: pickNumber(cloud.energy, local.energy, 0, within),
    active_days: pickNumber(cloud.active_days, local.active_days, 1, atLeast(1)),
    mood: typeof cloud.mood === 'string' && cloud.mood !== '' ? cloud.mood : local.mood,
    last_seen_at: cloudSeen ? (cloud.last_seen_at as string) : local.last_seen_at,
  } as BexoProfile;
}
