// The controller's side of the cloud: the status the panel shows, the feature flags taken into
// the state, the account status recomputed when the preferences change, and a push scheduled
// after every change of what the push sends, and a leaderboard refresh after a change of what
// the leaderboard shows. Presence belongs to the social views.
import { useEffect, useSyncExternalStore } from 'react';
import type { FeatureFlags } from '../../types/records';
import type { CloudStatusSnapshot } from '../contracts';
import type { ControllerCore } from './useControllerCore';

export const LEADERBOARD_AFTER_CHANGE_MS = 900;

export function useCloudWiring(core: ControllerCore): CloudStatusSnapshot {
  const { api, ports, store, state } = core;
  const cloud = ports.cloud;
  const status = useSyncExternalStore(cloud.subscribe, cloud.status);
  const { loading, config, online, messages, profile, settings, onboardingNeeded } = state;

  useEffect(() => {
    store.set({ featureFlags: status.featureFlags as FeatureFlags | null });
  }, [store, status.featureFlags]);

  // These run on a change of what they send (the ports stay the same for the controller's life).
  useEffect(() => {
    if (!loading) void ports.cloud.refreshAccountStatus(api);
  }, [api, ports, loading, config]);

  useEffect(() => {
    // A change while a push waits restarts the wait; unmounting drops it.
    return loading ? undefined : ports.cloud.schedulePush(api);
  }, [api, ports, loading, config, online, messages, profile, settings, onboardingNeeded]);

  useEffect(() => {
    // A newer change restarts the wait.
    if (loading) return undefined;
    const { cloud } = ports;
    const timer = setTimeout(() => void cloud.refreshLeaderboard(api), LEADERBOARD_AFTER_CHANGE_MS);
    return () => clearTimeout(timer);
  }, [api, ports, loading, config.onboarding_completed, config.poddo_name, config.user_name, online, profile?.bond_level, profile?.level, profile?.level_xp]);

  return status;
}
