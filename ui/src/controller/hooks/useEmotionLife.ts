// The pet's shown emotion over time: a held emotion returns to idle, a stuck "speaking" ends,
// idle moods vary now and then, a new emotion plays its sound, and a new tier is announced.
import { useEffect, useRef } from 'react';
import { normalizeUiEmotion, varyIdleMood } from '../../types/emotions';
import { notice } from '../../types/notices';
import { outputVolumeOf } from '../../types/preferences';
import { tierRiseText } from '../bubble';
import { EMOTION_HOLD_MS, MOOD_VARIATION_MS, SPEAKING_WATCHDOG_MS } from '../constants';
import { usePeriodic } from '../timers';
import { usePetResting } from './useAttention';
import type { ControllerCore } from './useControllerCore';
import { useDocumentVisible } from './useDocumentVisible';

const HOLD_EXEMPT = new Set(['idle', 'blink', 'speaking', 'listening']);
const SILENT_EMOTIONS = new Set(['idle', 'blink', 'thinking', 'listening', 'speaking']);
const BORED_HINTS = ['bosan', 'bosen', 'bored', 'too quiet', 'terlalu hening'];
const EMOTION_SOUND_GAP_MS = 950;

export function useEmotionLife(core: ControllerCore): void {
  const { api, ports, timeouts } = core;
  const { emotion, sending, loading, onboardingNeeded } = core.state;
  const { activityIdle, evolution } = core.derived;
  const previousEmotion = useRef('idle');
  const lastEmotionSoundAt = useRef(0);
  const previousTier = useRef<number | null>(null);

  useEffect(() => {
    if (HOLD_EXEMPT.has(emotion) || sending || !activityIdle) return undefined;
    const id = timeouts.later(() => api.setEmotion('idle'), EMOTION_HOLD_MS);
    return () => timeouts.cancel(id);
  }, [api, emotion, sending, activityIdle, timeouts]);

  useEffect(() => {
    if (emotion !== 'speaking') return undefined;
    const id = timeouts.later(() => {
      const s = api.state();
      const p = ports;
      if (p.speech.isSpeaking() || s.sending || s.listening || p.voice.isTurnRunning() || s.performanceKind !== null) return;
      const mood = normalizeUiEmotion(s.profile?.mood ?? 'idle');
      api.setEmotion(mood === 'speaking' || mood === 'listening' || mood === 'thinking' ? 'idle' : mood);
    }, SPEAKING_WATCHDOG_MS);
    return () => timeouts.cancel(id);
  }, [api, ports, emotion, timeouts]);

  // The idle mood variation is only seen: it rests while the page is hidden and while the pet rests.
  const visible = useDocumentVisible();
  const resting = usePetResting();
  usePeriodic(!loading && !onboardingNeeded && visible && !resting, MOOD_VARIATION_MS, false, () => {
    const s = api.state();
    if ((s.profile?.activity_state || 'idle') !== 'idle' || s.sending || s.emotion !== 'idle') return;
    const m = varyIdleMood(s.profile?.mood ?? 'idle');
    const shown = m === 'idle' ? 'blink' : m;
    api.setEmotion(shown);
    const back = () => {
      if (api.state().emotion === shown) api.setEmotion('idle');
    };
    timeouts.later(back, m === 'idle' ? 140 : 900 + Math.floor(Math.random() * 1_100));
  });

  useEffect(() => {
    const before = previousEmotion.current;
    previousEmotion.current = emotion;
    if (before === emotion || SILENT_EMOTIONS.has(emotion)) return;
    const s = api.state();
    if (s.onboarding || s.sending || s.listening || s.performanceKind !== null) return;
    const now = Date.now();
    if (now - lastEmotionSoundAt.current < EMOTION_SOUND_GAP_MS) return;
    lastEmotionSoundAt.current = now;
    let sound = emotion;
    if (emotion === 'curious') {
      const last = s.messages[s.messages.length - 1]?.content ?? '';
      const hay = `${s.bubbleText ?? ''}\n${last}`.toLowerCase();
      if (BORED_HINTS.some((w) => hay.includes(w))) sound = 'bored';
    }
    ports.sounds.playEmotionSound(sound, s.config.sound_effects_enabled, 0.78 * outputVolumeOf(s.config.output_volume));
  }, [api, ports, emotion]);

  useEffect(() => {
    const tier = evolution.tier;
    if (loading) {
      previousTier.current = null;
      return;
    }
    const before = previousTier.current;
    previousTier.current = tier;
    if (before === null || tier <= before || onboardingNeeded) return;
    const now = core.store.getState();
    api.showBubble(tierRiseText(now.bubble, now.profile, notice(now.config, 'evolved', { n: String(tier) })), 5_200);
    api.playSound('mood_shift', 0.82);
  }, [api, core.store, evolution.tier, loading, onboardingNeeded]);
}
