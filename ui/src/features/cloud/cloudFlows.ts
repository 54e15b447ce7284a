// The cloud flows the controller's timers run: flags, leaderboard, pull and push, each single
// flight and only under the conditions of its schedule.
import type { ControllerApi } from '../../controller/contracts';
import { mergeCloudProfileProgress } from '../../bridge/core';
import { mergeProfileProgress } from '../../types/profileMerge';
import { cloudAccountStatus } from './account';
import { isCloudConfigured } from './cloudSettings';
import { patchCloudStatus } from './cloudStatus';
import { pullCloudState, pushCloudState } from './cloudSync';
import { fetchLeaderboard } from './social';
import { fetchCloudExperience } from './telemetry';

export const PUSH_DEBOUNCE_MS = 1_400;
export const PUSH_INTERVAL_MS = 25_000;
export const PUSH_MIN_GAP_MS = Math.floor(0.7 * PUSH_INTERVAL_MS);

const busy = new Set<string>();
let lastPushStartedAt = 0;

async function single(name: string, run: () => Promise<void>): Promise<void> {
  if (busy.has(name)) return;
  busy.add(name);
  try {
    await run();
  } finally {
    busy.delete(name);
  }
}

const ready = (api: ControllerApi) => {
  const s = api.state();
  return isCloudConfigured() && !s.loading && !s.onboarding && s.config.onboarding_completed && s.online;
};

export function refreshAccountStatus(api: ControllerApi): Promise<void> {
  return cloudAccountStatus(api.state().config).then((account) => patchCloudStatus({ account }));
}

export function refreshFeatureFlags(api: ControllerApi): Promise<void> {
  return single('flags', async () => {
    const result = await fetchCloudExperience(api.state().config.language, 8);
    if (result) patchCloudStatus({ featureFlags: result.feature_flags, patchNotes: result.patch_notes });
  });
}

export function refreshLeaderboard(api: ControllerApi): Promise<void> {
  if (!ready(api)) return Promise.resolve();
  return single('leaderboard', async () => {
    patchCloudStatus({ leaderboard: await fetchLeaderboard(20) });
  });
}

// Merges a pulled state into the preferences, window settings and profile as they stand now.
export async function applyPulledState(api: ControllerApi, logText: string): Promise<boolean> {
  const state = await pullCloudState(api.state().config);
  if (!state) return false;
  const s = api.state();
  api.setConfig({ ...s.config, ...state.config });
  if (s.settings) api.setSettings({ ...s.settings, ...state.settings, updated_at: new Date().toISOString() });
  if (s.profile) {
    try {
      const merged = await mergeCloudProfileProgress({
        level: state.profile.level,
        levelXp: state.profile.level_xp,
        bondLevel: state.profile.bond_level,
        conversationCount: state.profile.conversation_count,
        activeDays: state.profile.active_days,
        hunger: state.profile.hunger,
        energy: state.profile.energy,
        mood: state.profile.mood,
      });
      api.setProfile(merged ?? mergeProfileProgress(s.profile, state.profile));
    } catch (error) {
      console.warn(logText, error);
      api.setProfile(mergeProfileProgress(s.profile, state.profile));
    }
  }
  return true;
}

export function cloudPull(api: ControllerApi): Promise<void> {
  if (!ready(api) || !api.state().config.onboarding_completed) return Promise.resolve();
  return single('pull', async () => {
    const account = await cloudAccountStatus(api.state().config);
    patchCloudStatus({ account });
    if (!account.authenticated) return;
    if (await applyPulledState(api, 'Cloud pull profile sync fallback to in-memory merge')) await refreshLeaderboard(api);
  });
}

export function cloudPush(api: ControllerApi, periodic = false): Promise<void> {
  const s = api.state();
  // While a chat message is on its way its user turn has no stored id yet: the push waits for
  // the reply (which changes the messages and schedules the next push).
  if (!ready(api) || !s.settings || !s.profile || s.sending) return Promise.resolve();
  if (periodic && Date.now() - lastPushStartedAt < PUSH_MIN_GAP_MS) return Promise.resolve();
  return single('push', async () => {
    lastPushStartedAt = Date.now();
    const now = api.state();
    if (!now.settings || !now.profile) return;
    await pushCloudState({ config: now.config, settings: now.settings, profile: now.profile, messages: now.messages });
    // A refused session was removed by the push: the account shows signed out at once.
    await refreshAccountStatus(api);
    await refreshLeaderboard(api);
  });
}

// A push 1.4 s after the last change; a newer change restarts the wait. Without a cloud no
// timer is set. The returned function drops the waiting push (the app closing).
let debounceTimer: ReturnType<typeof setTimeout> | null = null;
export function schedulePush(api: ControllerApi): () => void {
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  debounceTimer = null;
  if (!isCloudConfigured()) return () => {};
  const timer = setTimeout(() => {
    debounceTimer = null;
    void cloudPush(api);
  }, PUSH_DEBOUNCE_MS);
  debounceTimer = timer;
  return () => {
    if (debounceTimer !== timer) return;
    clearTimeout(timer);
    debounceTimer = null;
  };
}
