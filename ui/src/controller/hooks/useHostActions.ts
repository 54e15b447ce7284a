// What the panel, the onboarding screen and the quick chat ask of the controller: preference
// changes saved through the core, window settings, chat turns and the onboarding submit.
import { useCallback, useRef } from 'react';
import { characterScaleOf } from '../../avatar/size';
import * as bridge from '../../bridge/core';
import { languageOf } from '../../types/language';
import { outputVolumeOf, preferencesArgs } from '../../types/preferences';
import type { AppConfig, ChatAttachmentInput } from '../../types/records';
import type { Size } from '../../types/window';
import type { AutoStartToggle, OnboardingForm, VoicePreviewChoice } from '../contracts';
import { savePanelSize } from '../panelSize';
import { clampPanelSize } from '../windowMode';
import type { ControllerCore } from './useControllerCore';

export interface HostActions {
  // Resolves to whether the core stored the change.
  savePreferences(change: Partial<AppConfig>, failure: string): Promise<boolean>;
  toggleAutoStart(enabled: boolean): Promise<AutoStartToggle>;
  toggleMute(): void;
  toggleSoundEffects(): void;
  toggleAlwaysOnTop(): void;
  changeCharacterScale(value: number): void;
  changePanelSize(size: Size): void;
  sendTurn(text: string, files: ChatAttachmentInput[], showReplyBubble: boolean): Promise<void>;
  submitOnboarding(form: OnboardingForm): Promise<void>;
  petAction(action: 'feed' | 'rest' | 'play'): void;
  // The onboarding screen's voice test; previewing is set while it runs.
  previewOnboardingVoice(choice: { language: string; voice_profile: string }): void;
}

const nowIso = () => new Date().toISOString();
const withLanguage = (c: AppConfig): AppConfig => ({ ...c, language: languageOf(c) });

export function useHostActions(core: ControllerCore): HostActions {
  const { api, ports, refs, store } = core;
  const { alive } = refs;

  // Saves run one after another so the store ends with the last change; only the newest
  // save's answer replaces the preferences shown.
  const saveQueue = useRef<Promise<unknown>>(Promise.resolve());
  const saveSerial = useRef(0);
  const savePreferences = useCallback(
    async (change: Partial<AppConfig>, failure: string): Promise<boolean> => {
      const merged = { ...api.state().config, ...change };
      api.setConfig(merged);
      store.set({ savingPreferences: true });
      const serial = ++saveSerial.current;
      const send = saveQueue.current.then(() => bridge.updatePreferences(preferencesArgs(merged)));
      saveQueue.current = send.catch(() => undefined);
      let ok = false;
      try {
        const saved = withLanguage(await send);
        if (alive.current && serial === saveSerial.current) {
          api.setConfig(saved);
        }
        ok = true;
        return true;
      } catch (error) {
        console.error(failure, error);
        return false;
      } finally {
        // The panel tells how the newest save ended: saved, or refused.
        if (alive.current && serial === saveSerial.current) store.set({ savingPreferences: false, preferencesSaveFailed: !ok });
      }
    },
    [api, alive, store],
  );

  // Launch at login: inside the shell the entry is switched first and the core stores what the
  // shell answers, so a refusal leaves the box and the stored setting off.
  const toggleAutoStart = useCallback(
    async (enabled: boolean): Promise<AutoStartToggle> => {
      const failure = 'Failed to update auto start';
      if (!bridge.isShellPresent()) return { saved: await savePreferences({ auto_start: enabled }, failure), refusal: null };
      api.setConfig({ ...api.state().config, auto_start: enabled });
      const answer = await bridge.setAutoStart(enabled);
      if (answer.refusal !== null) console.warn('Launch at login refused:', answer.refusal);
      return { saved: await savePreferences({ auto_start: answer.enabled }, failure), refusal: answer.refusal };
    },
    [api, savePreferences],
  );

  const toggleMute = useCallback(() => {
    const muted = !api.state().config.muted;
    if (muted) {
      const p = ports;
      p.reactions.stopPerformance(api, 'idle');
      p.voice.setAlwaysOnMic(api, false);
      p.voice.abort(api);
      api.setListening(false);
      p.speech.stopSpeech(api);
    }
    void savePreferences({ muted }, 'Failed to update mute mode');
  }, [api, ports, savePreferences]);

  const toggleSoundEffects = useCallback(() => {
    const c = api.state().config;
    const enabled = !c.sound_effects_enabled;
    void savePreferences({ sound_effects_enabled: enabled }, 'Failed to update sound effects');
    ports.sounds.playSound(enabled ? 'toggle_on' : 'toggle_off', true, outputVolumeOf(c.output_volume));
  }, [api, ports, savePreferences]);

  const toggleAlwaysOnTop = useCallback(() => {
    const s = api.state().settings;
    const flag = !(s ? s.always_on_top : true);
    if (s) api.setSettings({ ...s, always_on_top: flag, updated_at: nowIso() });
    bridge.updateAlwaysOnTop(flag).catch((error) => console.error('Failed to update always-on-top', error));
  }, [api]);

  const changeCharacterScale = useCallback(
    (value: number) => {
      const scale = characterScaleOf(value);
      const s = api.state().settings;
      if (s) api.setSettings({ ...s, scale, updated_at: nowIso() });
      bridge
        .captureWindowState({ alwaysOnTop: s ? s.always_on_top : true, scale, opacity: s?.opacity ?? 1 })
        .catch((error) => console.error('Failed to save character scale', error));
    },
    [api],
  );

  const changePanelSize = useCallback((size: Size) => {
    const next = clampPanelSize(size);
    store.set({ panelSize: next });
    savePanelSize(next);
  }, [store]);

  const sendTurn = useCallback(
    (text: string, files: ChatAttachmentInput[], showReplyBubble: boolean) =>
      ports.chat.sendChatTurn(api, text, files, { showReplyBubble }).catch((error) => console.error('Failed to send chat message', error)),
    [api, ports],
  );

  const submitOnboarding = useCallback(
    async (form: OnboardingForm) => {
      store.set({ onboardingSubmitting: true, onboardingError: null, onboardingNotice: null });
      try {
        const result = await ports.flows.submitOnboarding(api, form);
        if (!alive.current) return;
        store.set({ onboardingError: result.error, onboardingNotice: result.notice });
      } finally {
        if (alive.current) store.set({ onboardingSubmitting: false });
      }
    },
    [api, alive, store, ports],
  );

  const petAction = (action: 'feed' | 'rest' | 'play') => {
    const s = api.state();
    if (s.sending || s.onboarding) return;
    store.set({ petActionLoading: true });
    core.ports.reactions.onPetAction(api, action).finally(() => alive.current && store.set({ petActionLoading: false }));
  };

  const previewOnboardingVoice = useCallback(
    (choice: VoicePreviewChoice) => {
      const preview = ports.speech.previewVoice(api, choice);
      if (!preview) return;
      store.set({ previewingVoice: true });
      void preview.finally(() => alive.current && store.set({ previewingVoice: false }));
    },
    [api, alive, store, ports],
  );

  return { previewOnboardingVoice, savePreferences, toggleAutoStart, toggleMute, toggleSoundEffects, toggleAlwaysOnTop, changeCharacterScale, changePanelSize, sendTurn, submitOnboarding, petAction };
}
