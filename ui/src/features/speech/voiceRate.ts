// The playback rate of a robot voice, and the speaking animation's length.
import { clamp } from '../../types/numbers';
import { speechRateOf } from '../../types/preferences';

const VOICE_RATE_BONUS: Readonly<Record<string, number>> = { robot_f1: 0.035, robot_f2: 0.03, robot_m1: 0.02, robot_m2: 0.024 };

export function voiceRate(rate: number, voice: string): number {
  let r = speechRateOf(rate) + (VOICE_RATE_BONUS[voice] ?? 0.03);
  if (r > 1.6) r = 1.6 + (r - 1.6) * 0.88;
  return clamp(r, 0.75, 2.4);
}

export function speakingMs(text: string, rate = 1): number {
  const t = text.trim();
  const words = t === '' ? 0 : t.split(/\s+/).length;
  return Math.min(5_600, Math.max(650, Math.round(((words / 2.7) * 1_000) / speechRateOf(rate))));
}
