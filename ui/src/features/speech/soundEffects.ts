// Short sound effects from sine notes on one shared audio context.
import { clamp } from '../../types/numbers';

type Note = readonly [freq: number, duration: number, gap: number, gain: number];

export const SOUNDS: Readonly<Record<string, readonly Note[]>> = {
  tap: [[740, 0.05, 0, 0.045], [980, 0.05, 0.02, 0.038]],
  send: [[620, 0.045, 0, 0.05], [860, 0.06, 0.018, 0.04]],
  receive: [[560, 0.05, 0, 0.04], [760, 0.06, 0.02, 0.04], [980, 0.07, 0.02, 0.035]],
  listen_start: [[520, 0.06, 0, 0.045], [700, 0.07, 0.018, 0.04]],
  listen_end: [[760, 0.05, 0, 0.04], [620, 0.055, 0.02, 0.035]],
  error: [[320, 0.08, 0, 0.04], [260, 0.09, 0.02, 0.035]],
  toggle_on: [[860, 0.06, 0, 0.045]],
  toggle_off: [[420, 0.06, 0, 0.035]],
  mood_shift: [[500, 0.04, 0, 0.03], [660, 0.05, 0.014, 0.028]],
  bubble_pop: [[860, 0.03, 0, 0.028], [1040, 0.03, 0.012, 0.022]],
  emotion_angry: [[340, 0.08, 0, 0.042], [300, 0.07, 0.016, 0.04], [250, 0.09, 0.018, 0.038]],
  emotion_happy: [[620, 0.045, 0, 0.038], [780, 0.045, 0.014, 0.036], [980, 0.06, 0.016, 0.034]],
  emotion_confused: [[560, 0.04, 0, 0.034], [470, 0.05, 0.014, 0.033], [610, 0.055, 0.016, 0.032]],
  emotion_sleepy: [[320, 0.1, 0, 0.03], [270, 0.12, 0.024, 0.028]],
  emotion_excited: [[760, 0.038, 0, 0.038], [920, 0.04, 0.01, 0.036], [1120, 0.042, 0.01, 0.032], [1360, 0.035, 0.012, 0.028]],
  emotion_sad: [[520, 0.065, 0, 0.032], [430, 0.072, 0.016, 0.03], [350, 0.084, 0.018, 0.028]],
  emotion_calm: [[460, 0.06, 0, 0.03], [540, 0.07, 0.016, 0.026]],
  emotion_curious: [[640, 0.04, 0, 0.033], [760, 0.042, 0.012, 0.032], [700, 0.038, 0.014, 0.03]],
  emotion_playful: [[680, 0.035, 0, 0.035], [860, 0.038, 0.01, 0.033], [740, 0.036, 0.012, 0.031], [960, 0.04, 0.012, 0.029]],
  emotion_focused: [[700, 0.03, 0, 0.03], [700, 0.03, 0.022, 0.028]],
  emotion_surprised: [[780, 0.034, 0, 0.035], [1260, 0.05, 0.012, 0.033]],
  emotion_worried: [[520, 0.042, 0, 0.032], [470, 0.042, 0.01, 0.031], [530, 0.046, 0.012, 0.03], [450, 0.05, 0.014, 0.029]],
  emotion_proud: [[560, 0.05, 0, 0.034], [700, 0.052, 0.012, 0.033], [900, 0.07, 0.016, 0.031]],
  emotion_bored: [[440, 0.06, 0, 0.028], [390, 0.07, 0.016, 0.026]],
};

const EMOTIONS_WITH_SOUND = new Set(
  'angry happy confused sleepy excited sad calm curious playful focused surprised worried proud bored'.split(' '),
);

let shared: AudioContext | null | undefined;

export function audioContextClass(): typeof AudioContext | null {
  if (typeof window === 'undefined') return null;
  const w = window as unknown as { AudioContext?: typeof AudioContext; webkitAudioContext?: typeof AudioContext };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

export function sharedAudioContext(): AudioContext | null {
  if (shared !== undefined) return shared;
  const Ctx = audioContextClass();
  try {
    shared = Ctx ? new Ctx() : null;
  } catch {
    shared = null;
  }
  return shared;
}

// Start times of the notes: 5 ms after now, each after the previous one's duration and gap.
export function noteStarts(notes: readonly Note[], now: number): number[] {
  const starts: number[] = [];
  let at = now + 0.005;
  notes.forEach((_note, i) => {
    if (i > 0) at += notes[i - 1][1] + notes[i - 1][2];
    starts.push(at);
  });
  return starts;
}

export function playSound(name: string, enabled: boolean, volume: number): void {
  const notes = SOUNDS[name];
  const v = clamp(Number.isFinite(volume) ? volume : 0, 0, 1);
  if (!enabled || !notes || v === 0) return;
  const ctx = sharedAudioContext();
  if (!ctx) return;
  try {
    if (ctx.state === 'suspended') void ctx.resume().catch(() => {});
    noteStarts(notes, ctx.currentTime).forEach((start, i) => {
      const [freq, duration, , gain] = notes[i];
      const osc = ctx.createOscillator();
      const g = ctx.createGain();
      osc.type = 'sine';
      osc.frequency.value = freq;
      g.gain.setValueAtTime(0.0001, start);
      g.gain.exponentialRampToValueAtTime(Math.max(0.0001, gain * v), start + 0.01);
      g.gain.exponentialRampToValueAtTime(0.0001, start + duration);
      osc.connect(g).connect(ctx.destination);
      osc.start(start);
      osc.stop(start + duration + 0.02);
    });
  } catch (error) {
    console.warn('Failed to play sound', error);
  }
}

export function playEmotionSound(emotion: string, enabled: boolean, volume: number): void {
  if (EMOTIONS_WITH_SOUND.has(emotion)) playSound(`emotion_${emotion}`, enabled, volume);
}
