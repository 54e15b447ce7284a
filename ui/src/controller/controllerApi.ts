// The shared operations the flows use: each change is written through to the latest snapshot at
// once (timers and async flows read it) and dispatched to the state.
import type { Dispatch, MutableRefObject } from 'react';
import { petNameOf } from '../types/names';
import { outputVolumeOf } from '../types/preferences';
import type { AppAction, AppState, BubbleState } from './appState';
import { bubbleHideMs, normalizeBubbleText } from './bubble';
import { MESSAGES_KEPT } from './constants';
import { BUBBLE_DEFAULT_MS, type ControllerApi, type ControllerPorts, type ControllerSnapshot } from './contracts';
import { sparkBurst, type Box } from './sparks';
import type { Timeouts } from './timers';
import type { Anchor } from './windowMode';

export interface ApiDeps {
  dispatch: Dispatch<AppAction>;
  latest: MutableRefObject<ControllerSnapshot>;
  portsRef: MutableRefObject<ControllerPorts>;
  timeouts: Timeouts;
  hideTimer: MutableRefObject<number | null>;
  bubbleSerial: MutableRefObject<number>;
  // The bubble as last dispatched, ahead of the next render.
  bubbleNow: MutableRefObject<BubbleState | null>;
  lastInteractionAt: MutableRefObject<number>;
  anchor: MutableRefObject<Anchor | null>;
  onceKeys: Set<string>;
  // Set by the window-mode job.
  windowPlaced: MutableRefObject<() => void>;
  // The pet's box in the page, null before it is drawn.
  petBox: () => Box | null;
}

export function putBubble(d: Pick<ApiDeps, 'dispatch' | 'bubbleNow'>, bubble: BubbleState | null): void {
  d.bubbleNow.current = bubble;
  d.dispatch({ type: 'set', patch: { bubble } });
}

export function makeControllerApi(d: ApiDeps): ControllerApi {
  const { dispatch, latest, portsRef, timeouts, hideTimer } = d;
  const write = <K extends keyof ControllerSnapshot>(key: K, value: ControllerSnapshot[K]) => {
    latest.current = { ...latest.current, [key]: value };
  };
  const set = (patch: Partial<AppState>) => dispatch({ type: 'set', patch });
  const a: ControllerApi = {
    state: () => latest.current,
    showBubble(text, ms = BUBBLE_DEFAULT_MS) {
      const t = normalizeBubbleText(text);
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      const serial = ++d.bubbleSerial.current;
      write('bubbleText', t);
      putBubble(d, { text: t, serial });
      const delay = bubbleHideMs(t, ms, latest.current.panelOpen);
      if (delay === null) return;
      hideTimer.current = timeouts.later(() => {
        hideTimer.current = null;
        if (d.bubbleNow.current?.serial !== serial) return;
        write('bubbleText', null);
        putBubble(d, null);
      }, delay);
    },
    setBubbleText(text) {
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      if (text === null) {
        write('bubbleText', null);
        putBubble(d, null);
        return;
      }
      const t = normalizeBubbleText(text);
      write('bubbleText', t);
      putBubble(d, { text: t, serial: ++d.bubbleSerial.current });
    },
    setEmotion(value) {
      write('emotion', value);
      set({ emotion: value });
    },
    markInteraction() {
      d.lastInteractionAt.current = Date.now();
      portsRef.current.reactions.onInteraction(a);
    },
    appendMessages(list, options) {
      const cut = options?.cut !== false;
      const next = [...latest.current.messages, ...list];
      const kept = cut && next.length > MESSAGES_KEPT ? next.slice(next.length - MESSAGES_KEPT) : next;
      write('messages', kept);
      set({ messages: kept });
    },
    setProfile(value) {
      write('profile', value);
      set({ profile: value });
    },
    setConfig(value) {
      write('config', value);
      set({ config: value });
    },
    setSettings(value) {
      write('settings', value);
      set({ settings: value });
    },
    setMessages(list) {
      write('messages', list);
      set({ messages: list });
    },
    setSending(value) {
      write('sending', value);
      set({ sending: value });
    },
    setListening(value) {
      write('listening', value);
      set({ listening: value });
    },
    setAlwaysOnMic(value) {
      write('alwaysOnMic', value);
      set({ alwaysOnMic: value });
    },
    setInput(text) {
      write('input', text);
      set({ input: text });
    },
    setAttachments(list) {
      write('attachments', list);
      set({ attachments: list });
    },
    setAttachmentsBusy(busy) {
      write('attachmentsBusy', busy);
      set({ attachmentsBusy: busy });
    },
    setActivityLabel(label) {
      write('activityLabel', label);
      set({ activityLabel: label });
    },
    setMoveKind(kind) {
      write('moveKind', kind);
      set({ moveKind: kind });
    },
    setPerformanceKind(kind) {
      write('performanceKind', kind);
      set({ performanceKind: kind });
    },
    setOnboardingNeeded(needed) {
      write('onboarding', needed);
      set({ onboardingNeeded: needed });
    },
    setPanelOpen(open) {
      write('panelOpen', open);
      if (!open) d.anchor.current = null;
      set({ panelOpen: open });
    },
    windowPlaced() {
      d.windowPlaced.current();
    },
    playSound(name, factor = 1) {
      const c = latest.current.config;
      portsRef.current.sounds.playSound(name, c.sound_effects_enabled, factor * outputVolumeOf(c.output_volume));
    },
    burstSparks(count, spreadX, spreadY) {
      const box = d.petBox();
      if (!box) return;
      for (const spark of sparkBurst(box, count, spreadX, spreadY)) {
        dispatch({ type: 'sparkAdded', spark });
        timeouts.later(() => dispatch({ type: 'sparkGone', id: spark.id }), spark.lifeMs);
      }
    },
    track(eventName, eventData = null, onceKey) {
      if (onceKey) {
        if (d.onceKeys.has(onceKey)) return;
        d.onceKeys.add(onceKey);
      }
      const c = latest.current.config;
      try {
        portsRef.current.cloud.sendUsageEvent({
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
      portsRef.current.speech.speakReply(a, text, emotion);
    },
    animateSpeaking(text, emotion, rate) {
      portsRef.current.speech.animateSpeaking(a, text, emotion, rate);
    },
    stopSpeech(emotion) {
      portsRef.current.speech.stopSpeech(a, emotion);
    },
    startPerformance(kind) {
      portsRef.current.reactions.startPerformance(a, kind);
    },
    stopPerformance(emotion) {
      portsRef.current.reactions.stopPerformance(a, emotion);
    },
    playPerformanceMusic(kind, variationIndex) {
      const c = latest.current.config;
      return portsRef.current.sounds.playPerformanceMusic({
        kind,
        enabled: !c.muted,
        voiceProfile: c.voice_profile,
        volumeMultiplier: outputVolumeOf(c.output_volume),
        variationIndex,
      });
    },
    stopPerformanceMusic() {
      portsRef.current.sounds.stopPerformanceSounds();
    },
    performanceLine(phase, kind, seed) {
      return portsRef.current.reactions.performanceLine?.(a, phase, kind, seed) ?? '';
    },
    sendChat(text, attachments, options = {}) {
      return portsRef.current.chat.sendChatTurn(a, text, attachments, options);
    },
    answerChallenge(text) {
      return portsRef.current.challenges.answer(a, text);
    },
    dropChallenge(waitMs) {
      portsRef.current.challenges.drop(a, waitMs);
    },
    reportAiUsage(usage) {
      const cloud = portsRef.current.cloud;
      void cloud
        .trackAiUsage(a, usage)
        .catch((error: unknown) => console.warn('Cloud AI usage track skipped', error))
        .then(() => portsRef.current.timers.featureFlags?.(a));
    },
    reportSocialActivity(activityType, metadata) {
      const cloud = portsRef.current.cloud;
      if (!cloud.isConfigured() || !cloud.status().account.authenticated) return;
      void cloud.social.postSocialActivity(a, { activity_type: activityType, metadata });
    },
  };
  return a;
}
