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
  const { api, ports, portsRef, patch, state } = core;
  const cloud = ports.cloud;
  const status = useSyncExternalStore(cloud.subscribe, cloud.status);
  const { loading, config, online, messages, profile, settings, onboardingNeeded } = state;

  useEffect(() => {
    patch({ featureFlags: status.featureFlags as FeatureFlags | null });
  }, [patch, status.featureFlags]);

  // These run on a change of what they send, not on new ports: the cloud is read when they run.
  useEffect(() => {
    if (!loading) void portsRef.current.cloud.refreshAccountStatus(api);
  }, [api, portsRef, loading, config]);

  useEffect(() => {
    // A change while a push waits restarts the wait; unmounting drops it.
    return loading ? undefined : portsRef.current.cloud.schedulePush(api);
  }, [api, portsRef, loading, config, online, messages, profile, settings, onboardingNeeded]);

  useEffect(() => {
    // A newer change restarts the wait.
    if (loading) return undefined;
    const { cloud } = portsRef.current;
    const timer = setTimeout(() => void cloud.refreshLeaderboard(api), LEADERBOARD_AFTER_CHANGE_MS);
    return () => clearTimeout(timer);
  }, [api, portsRef, loading, config.onboarding_completed, config.poddo_name, config.user_name, online, profile?.bond_level, profile?.level, profile?.level_xp]);

  return status;
}
