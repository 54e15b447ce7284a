// The controller's side of the cloud: the status the panel shows, the feature flags taken into
// the state, the account status recomputed when the preferences change, and a push scheduled
// after every change of what the push sends, and presence while the panel is open and signed in.
import { useEffect, useSyncExternalStore } from 'react';
import type { FeatureFlags } from '../../types/records';
import type { CloudStatusSnapshot } from '../contracts';
import type { ControllerCore } from './useControllerCore';

const PRESENCE_MS = 25_000;

export function useCloudWiring(core: ControllerCore): CloudStatusSnapshot {
  const { api, ports, patch, state } = core;
  const cloud = ports.cloud;
  const status = useSyncExternalStore(cloud.subscribe, cloud.status);
  const { loading, config, online, messages, profile, settings, onboardingNeeded, panelOpen } = state;
  const socialReady = panelOpen && online && cloud.isConfigured() && status.account.authenticated;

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

  useEffect(() => {
    if (!socialReady) return undefined;
    const ping = () => void cloud.social.pingPresence(api, { online: true });
    ping();
    const timer = window.setInterval(ping, PRESENCE_MS);
    return () => window.clearInterval(timer);
  }, [socialReady]);

  return status;
}
