// What the cloud and update flows show: the account state, the leaderboard, the flags and
// patch notes, and the self-update's state. Views read it through subscribe/snapshot.
import type { CloudAccountStatus } from './account';
import type { LeaderboardEntry } from './socialReaders';

export interface CloudStatus {
  account: CloudAccountStatus;
  leaderboard: LeaderboardEntry[];
  featureFlags: Record<string, unknown> | null;
  patchNotes: unknown[];
  latestVersion: string | null;
  updateChecking: boolean;
  updateNotice: string | null;
  authBusy: boolean;
}

export const SIGNED_OUT: CloudAccountStatus = { authenticated: false, mode: null, username: null, user_id: null };

const initial: CloudStatus = {
  account: SIGNED_OUT,
  leaderboard: [],
  featureFlags: null,
  patchNotes: [],
  latestVersion: null,
  updateChecking: false,
  updateNotice: null,
  authBusy: false,
};

let current = initial;
const listeners = new Set<() => void>();

export function cloudStatus(): CloudStatus {
  return current;
}

export function patchCloudStatus(patch: Partial<CloudStatus>): void {
  current = { ...current, ...patch };
  for (const listener of listeners) listener();
}

export function subscribeCloudStatus(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
