// The shared operations the flows use: each change goes to the state store at once, where timers
// and async flows read it.
import type { MutableRefObject } from 'react';
import { petNameOf } from '../types/names';
import { outputVolumeOf } from '../types/preferences';
import type { Store } from '../types/store';
import { sparkAdded, sparkGone, type AppState } from './appState';
import { bubbleHideMs, normalizeBubbleText } from './bubble';
import { MESSAGES_KEPT } from './constants';
import { BUBBLE_DEFAULT_MS, type ControllerApi, type ControllerPorts, type ControllerSnapshot } from './contracts';
import { sparkBurst, type Box } from './sparks';
import type { Timeouts } from './timers';
import type { Anchor } from './windowMode';

export interface ApiDeps {
  store: Store<AppState>;
  // The snapshot of the store's state.
  snapshot: () => ControllerSnapshot;
  ports: ControllerPorts;
  timeouts: Timeouts;
  hideTimer: MutableRefObject<number | null>;
  bubbleSerial: MutableRefObject<number>;
  lastInteractionAt: MutableRefObject<number>;
  anchor: MutableRefObject<Anchor | null>;
  onceKeys: Set<string>;
  // Set by the window-mode job.
  windowPlaced: MutableRefObject<() => void>;
  // The pet's box in the page, null before it is drawn.
  petBox: () => Box | null;
}

export function makeControllerApi(d: ApiDeps): ControllerApi {
  const { store, ports, timeouts, hideTimer } = d;
  const set = store.set;
  const a: ControllerApi = {
    state: d.snapshot,
    showBubble(text, ms = BUBBLE_DEFAULT_MS, source = 'answer') {
      const t = normalizeBubbleText(text);
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      const serial = ++d.bubbleSerial.current;
      set({ bubble: { text: t, serial, source, profile: store.getState().profile } });
      const delay = bubbleHideMs(t, ms, store.getState().panelOpen);
      if (delay === null) return;
      hideTimer.current = timeouts.later(() => {
        hideTimer.current = null;
        if (store.getState().bubble?.serial !== serial) return;
        set({ bubble: null });
      }, delay);
    },
    setBubbleText(text, source = 'answer') {
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      if (text === null) {
        set({ bubble: null });
        return;
      }
      const t = normalizeBubbleText(text);
      set({ bubble: { text: t, serial: ++d.bubbleSerial.current, source, profile: store.getState().profile } });
    },
    setEmotion(value) {
      set({ emotion: value });
    },
    markInteraction() {
      d.lastInteractionAt.current = Date.now();
      ports.reactions.onInteraction(a);
    },
    appendMessages(list, options) {
      const cut = options?.cut !== false;
      const next = [...store.getState().messages, ...list];
      const kept = cut && next.length > MESSAGES_KEPT ? next.slice(next.length - MESSAGES_KEPT) : next;
      set({ messages: kept });
    },
    setProfile(value) {
      set({ profile: value });
    },
    setConfig(value) {
      set({ config: value });
    },
    setSettings(value) {
      set({ settings: value });
    },
    setMessages(list) {
      set({ messages: list });
    },
    setSending(value) {
      set({ sending: value });
    },
    setListening(value) {
      set({ listening: value });
    },
    setAlwaysOnMic(value) {
      set({ alwaysOnMic: value });
    },
    setInput(text) {
      set({ input: text });
    },
    setAttachments(list) {
      set({ attachments: list });
    },
    setAttachmentsBusy(busy) {
      set({ attachmentsBusy: busy });
    },
    setActivityLabel(label) {
      set({ activityLabel: label });
    },
    setMoveKind(kind) {
      set({ moveKind: kind });
    },
    setPerformanceKind(kind, source = 'asked') {
      set({ performanceKind: kind, performanceSource: source });
    },
    setOnboardingNeeded(needed) {
      set({ onboardingNeeded: needed });
    },
    setPanelOpen(open) {
      if (!open) d.anchor.current = null;
      set({ panelOpen: open });
    },
    windowPlaced() {
      d.windowPlaced.current();
    },
    playSound(name, factor = 1) {
      const c = store.getState().config;
      ports.sounds.playSound(name, c.sound_effects_enabled, factor * outputVolumeOf(c.output_volume));
    },
    burstSparks(count, spreadX, spreadY) {
      const box = d.petBox();
      if (!box) return;
      for (const spark of sparkBurst(box, count, spreadX, spreadY)) {
        set(sparkAdded(spark));
        timeouts.later(() => set(sparkGone(spark.id)), spark.lifeMs);
      }
    },
    track(eventName, eventData = null, onceKey) {
      if (onceKey) {
        if (d.onceKeys.has(onceKey)) return;
        d.onceKeys.add(onceKey);
      }
      const c = store.getState().config;
      try {
        ports.cloud.sendUsageEvent({
          event_name: eventName,
          event_data: eventData,
          user_name: c.user_name,
          companion_name: petNameOf(c),
          language: c.language,
        });
      } catch (error) {
        console.warn('Failed to send usage event', error);
      }
    },
    speak(text, emotion) {
      ports.speech.speakReply(a, text, emotion);
    },
    animateSpeaking(text, emotion, rate) {
      ports.speech.animateSpeaking(a, text, emotion, rate);
    },
    stopSpeech(emotion) {
      ports.speech.stopSpeech(a, emotion);
    },
    startPerformance(kind, source) {
      ports.reactions.startPerformance(a, kind, source);
    },
    stopPerformance(emotion) {
      ports.reactions.stopPerformance(a, emotion);
    },
    playPerformanceMusic(kind, variationIndex) {
      const c = store.getState().config;
      return ports.sounds.playPerformanceMusic({
        kind,
        enabled: !c.muted,
        voiceProfile: c.voice_profile,
        volumeMultiplier: outputVolumeOf(c.output_volume),
        variationIndex,
      });
    },
    stopPerformanceMusic() {
      ports.sounds.stopPerformanceSounds();
    },
    performanceLine(phase, kind, seed) {
      return ports.reactions.performanceLine?.(a, phase, kind, seed) ?? '';
    },
    sendChat(text, attachments, options = {}) {
      return ports.chat.sendChatTurn(a, text, attachments, options);
    },
    answerChallenge(text) {
      return ports.challenges.answer(a, text);
    },
    dropChallenge(waitMs) {
      ports.challenges.drop(a, waitMs);
    },
    reportAiUsage(usage) {
      const cloud = ports.cloud;
      void cloud
        .trackAiUsage(a, usage)
        .catch((error: unknown) => console.warn('Cloud AI usage track skipped', error))
        .then(() => ports.timers.featureFlags?.(a));
    },
    reportSocialActivity(activityType, metadata) {
      const cloud = ports.cloud;
      if (!cloud.isConfigured() || !cloud.status().account.authenticated) return;
      void cloud.social.postSocialActivity(a, { activity_type: activityType, metadata });
    },
  };
  return a;
}
