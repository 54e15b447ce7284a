// What the cloud and update flows show: the account state, the leaderboard, the flags and
// patch notes, and the self-update's state, in a store. Views read it through subscribe/snapshot.
import type { CloudAuthState, CloudStatusSnapshot } from '../../controller/contracts';
import { createStore } from '../../types/store';

export const SIGNED_OUT: CloudAuthState = { authenticated: false, mode: null, username: null, user_id: null };

const store = createStore<CloudStatusSnapshot>({
  account: SIGNED_OUT,
  leaderboard: [],
  featureFlags: null,
  patchNotes: [],
  latestVersion: null,
  updateChecking: false,
  updateNotice: null,
  authBusy: false,
});

export const cloudStatus = store.getState;
export const patchCloudStatus = (patch: Partial<CloudStatusSnapshot>): void => store.set(patch);
export const subscribeCloudStatus = store.subscribe;
