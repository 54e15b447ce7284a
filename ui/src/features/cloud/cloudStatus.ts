// What the cloud and update flows show: the account state, the leaderboard, the flags and
// patch notes, and the self-update's state. Views read it through subscribe/snapshot.
import type { CloudAuthState, CloudStatusSnapshot } from '../../controller/contracts';

export const SIGNED_OUT: CloudAuthState = { authenticated: false, mode: null, username: null, user_id: null };

const initial: CloudStatusSnapshot = {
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

export function cloudStatus(): CloudStatusSnapshot {
  return current;
}

export function patchCloudStatus(patch: Partial<CloudStatusSnapshot>): void {
  current = { ...current, ...patch };
  for (const listener of listeners) listener();
}

export function subscribeCloudStatus(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
