// The controller's side of the cloud: the status the panel shows, the feature flags taken into
// the state, the account status recomputed when the preferences change, and a push scheduled
// after every change of what the push sends. Presence belongs to the social views.
import { useEffect, useSyncExternalStore } from 'react';
import type { FeatureFlags } from '../../types/records';
import type { CloudStatusSnapshot } from '../contracts';
import type { ControllerCore } from './useControllerCore';

export function useCloudWiring(core: ControllerCore): CloudStatusSnapshot {
  const { api, ports, patch, state } = core;
  const cloud = ports.cloud;
  const status = useSyncExternalStore(cloud.subscribe, cloud.status);
  const { loading, config, online, messages, profile, settings, onboardingNeeded } = state;

  useEffect(() => {
    patch({ featureFlags: status.featureFlags as FeatureFlags | null });
  }, [status.featureFlags]);

  useEffect(() => {
    if (!loading) void cloud.refreshAccountStatus(api);
  }, [loading, config]);

  useEffect(() => {
    // A change while a push waits restarts the wait; unmounting drops it.
    return loading ? undefined : cloud.schedulePush(api);
  }, [loading, config, online, messages, profile, settings, onboardingNeeded]);

  return status;
}
