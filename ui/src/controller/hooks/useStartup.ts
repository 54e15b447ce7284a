// Start-up: the app version, the core's payload merged with the cloud state and the native
// auto-start flag, then the end of loading and the boot event.
import { useEffect } from 'react';
import * as bridge from '../../bridge/core';
import { windowOps } from '../../bridge/window';
import { preferencesArgs } from '../../types/preferences';
import { notice } from '../../types/notices';
import { mergeProfileProgress } from '../../types/profileMerge';
import type { AppConfig, BexoProfile, WindowSettings } from '../../types/records';
import { applyBootstrapPayload } from '../contracts';
import { keepIdleUserTurns, withIdleUserTurns } from '../idleUserTurns';
import type { ControllerCore } from './useControllerCore';

const nowIso = () => new Date().toISOString();
const STARTUP_FAILURE_MS = 8_000;

export function useStartup(core: ControllerCore): void {
  const { api, inShell, ports, store } = core;
  const { alive } = core.refs;
  const { loading } = core.state;

  useEffect(() => {
    alive.current = true;
    let active = true;
    (async () => {
      let failed = false;
      if (inShell) {
        try {
          const version = await windowOps.appVersion();
          if (active && typeof version === 'string') store.set({ appVersion: version });
        } catch (error) {
          console.warn('Failed to read app version', error);
        }
      } else {
        store.set({ appVersion: 'web' });
      }
      try {
        const payload = await bridge.bootstrapBexo();
        let nextSettings: WindowSettings = payload.settings;
        let nextConfig: AppConfig = payload.config;
        let nextProfile: BexoProfile = payload.profile;
        const cloud = ports.cloud;
        if (cloud.isConfigured() && payload.config.onboarding_completed) {
          // The payload's preferences: the state still holds the defaults here.
          const state = await cloud.pullState(api, payload.config);
          if (state) {
            nextConfig = { ...nextConfig, ...(state.config ?? {}) } as AppConfig;
            nextSettings = { ...nextSettings, ...(state.settings ?? {}), updated_at: nowIso() } as WindowSettings;
            if (state.profile) {
              const cp = state.profile as Partial<BexoProfile> & Record<string, unknown>;
              try {
                const merged = await bridge.mergeCloudProfileProgress({
                  level: cp.level,
                  levelXp: cp.level_xp,
                  bondLevel: cp.bond_level,
                  conversationCount: cp.conversation_count,
                  activeDays: cp.active_days,
                  hunger: cp.hunger,
                  energy: cp.energy,
                  mood: cp.mood,
                });
                nextProfile = merged ?? mergeProfileProgress(nextProfile, cp);
              } catch (error) {
                console.warn('Cloud profile restored in-memory only', error);
                nextProfile = mergeProfileProgress(nextProfile, cp);
              }
            }
            try {
              await bridge.updatePreferences(preferencesArgs(nextConfig));
            } catch (error) {
              console.warn('Cloud restored in-memory but preference persistence failed', error);
            }
          }
        }
        if (inShell) {
          try {
            const plugin = await import('../../bridge/autostart');
            nextConfig = { ...nextConfig, auto_start: await plugin.isEnabled() };
          } catch (error) {
            console.warn('Failed to read native auto-start state', error);
          }
        }
        if (!active) return;
        const messages = withIdleUserTurns(payload.recent_messages ?? []);
        applyBootstrapPayload(api, { ...payload, settings: nextSettings, config: nextConfig, profile: nextProfile, recent_messages: messages });
        ports.chat.resumePendingTurn(api);
      } catch (error) {
        console.error('Failed to bootstrap Kivoro', error);
        failed = true;
      }
      if (!active) return;
      store.set({ loading: false });
      // The pet shows with the defaults; the reason is in the log, the bubble says what to do.
      if (failed) api.showBubble(notice(api.state().config, 'startupFailed'), STARTUP_FAILURE_MS);
    })();
    return () => {
      active = false;
      alive.current = false;
    };
  }, [api, alive, inShell, store, ports]);

  // Kept for the next load of the page once this one holds the history.
  const { messages } = core.state;
  useEffect(() => {
    if (!loading) keepIdleUserTurns(messages);
  }, [loading, messages]);

  useEffect(() => {
    if (loading) return;
    api.track('app_boot', { onboarding_completed: api.state().config.onboarding_completed }, 'app_boot');
  }, [api, loading]);
}
