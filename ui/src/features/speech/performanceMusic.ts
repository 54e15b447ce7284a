// The music of a performance: a seeded beat (melody and bass) and a robot voice line, written
// as a score of notes and played on the shared audio context. Stopping it stops every note.
import { seededRandom } from '../../avatar/seededRandom';
import { clamp } from '../../types/numbers';
import { outputVolumeOf } from '../../types/preferences';
import { sharedAudioContext } from './soundEffects';

export interface PerformanceMusicRequest {
  kind: string;
  enabled: boolean;
  voiceProfile: string;
  volumeMultiplier?: number;
  variationIndex: number;
}

export interface PerformanceMusicResult {
  started: boolean;
  durationMs: number;
}

// One note of the score; `at` and `duration` in seconds from the start of the music.
export interface ScoreNote {
  at: number;
  duration: number;
  freq: number;
  gain: number;
  wave: OscillatorType;
  // Bass notes fall in pitch; melodic notes may carry a vibrato depth (0: none).
  bass: boolean;
  vibrato: number;
}

export interface Score {
  notes: ScoreNote[];
  durationMs: number;
}

const BASE_MS: Readonly<Record<string, number>> = { dance: 14_200, sing: 15_400, spin: 17_000, trick_show: 20_500, sing_dance: 18_200 };
const KIND_SALT: Readonly<Record<string, number>> = { dance: 103, sing: 307, sing_dance: 509, spin: 701, trick_show: 907 };
const VOICE_SALT: Readonly<Record<string, number>> = { robot_f1: 131, robot_f2: 173, robot_m1: 197, robot_m2: 223 };

const BEAT_KINDS = new Set(['dance', 'sing_dance', 'spin', 'trick_show']);
const VOICE_KINDS = new Set(['sing', 'sing_dance', 'trick_show']);
const ACCENT_KINDS = new Set(['spin', 'trick_show']);

const MELODY_SCALES = [
  [523.25, 587.33, 659.25, 698.46, 783.99, 880, 987.77],
  [493.88, 554.37, 659.25, 739.99, 830.61, 987.77, 1108.73],
  [587.33, 659.25, 739.99, 783.99, 880, 987.77, 1174.66],
];
const VOICE_SCALES = [
  [523.25, 587.33, 659.25, 698.46, 783.99, 880],
  [493.88, 523.25, 587.33, 659.25, 739.99, 830.61],
  [587.33, 659.25, 739.99, 783.99, 880, 987.77],
];
const SPIN_BASS = [92, 98, 110, 116, 123];
const BASS = [87, 92, 98, 104, 110, 116, 123];

// Per voice: wave, pitch factor, base gain and vibrato of the sung line.
const VOICES: Readonly<Record<string, { wave: OscillatorType; factor: number; gain: number; vibrato: number }>> = {
  robot_f1: { wave: 'triangle', factor: 1.07, gain: 0.041, vibrato: 0.01 },
  robot_f2: { wave: 'sine', factor: 1.03, gain: 0.037, vibrato: 0.012 },
  robot_m1: { wave: 'square', factor: 0.94, gain: 0.032, vibrato: 0.006 },
  robot_m2: { wave: 'triangle', factor: 0.97, gain: 0.036, vibrato: 0.01 },
  robot_x1: { wave: 'sine', factor: 1.01, gain: 0.034, vibrato: 0.006 },
};
const OTHER_VOICE = { wave: 'sine' as OscillatorType, factor: 0.97, gain: 0.034, vibrato: 0.006 };

// The score of a performance; the same request always gives the same score.
export function composePerformanceMusic(req: Omit<PerformanceMusicRequest, 'enabled'>): Score {
  const { kind, voiceProfile } = req;
  const volume = outputVolumeOf(req.volumeMultiplier);
  const seed = Math.max(0, Math.floor(req.variationIndex)) + (KIND_SALT[kind] ?? 0) * 1_009 + (VOICE_SALT[voiceProfile] ?? 257) * 1_193;
  const rnd = seededRandom(seed);
  const pick = (n: number) => {
    const x = rnd();
    return n <= 1 ? 0 : Math.floor(x * n);
  };
  const range = (a: number, b: number) => {
    const x = rnd();
    return b <= a ? a : a + x * (b - a);
  };
  const notes: ScoreNote[] = [];
  let durationMs = BASE_MS[kind] ?? 0;

  if (BEAT_KINDS.has(kind)) {
    const spin = kind === 'spin';
    const show = kind === 'trick_show';
    const scale = MELODY_SCALES[pick(3)];
    const transposition = spin ? 1.22 : show ? 1.12 : 1;
    const count = (spin ? 20 : show ? 22 : 16) + pick(5);
    let index = pick(7);
    const melody: number[] = [];
    for (let k = 0; k < count; k += 1) {
      let step = pick(5) - 2;
      if (rnd() < 0.12) step += rnd() < 0.5 ? -2 : 2;
      index = clamp(index + step, 0, 6);
      melody.push(scale[index] * transposition * (0.96 + rnd() * 0.11));
    }
    const bassNotes = spin ? SPIN_BASS : BASS;
    const bass: Array<number | null> = [];
    for (let k = 0; k < count; k += 1) {
      if (k % 2 === 1 && rnd() > 0.28) bass.push(null);
      else bass.push(bassNotes[pick(bassNotes.length)]);
    }
    const s = spin ? 0.24 : show ? 0.27 : 0.31;
    const c = range(s, s + 0.09);
    const loops = (spin || show ? 3 : 2) + pick(2);
    const loopLength = count * c + 0.2;
    for (let loop = 0; loop < loops; loop += 1) {
      for (let k = 0; k < count; k += 1) {
        const at = 0.03 + loop * loopLength + k * c;
        const b = bass[k];
        if (b !== null) {
          const gain = (show ? 0.078 : 0.07) * (0.94 + rnd() * 0.16) * volume;
          const freq = b * (0.95 + rnd() * 0.11);
          notes.push({ at, duration: range(0.11, 0.16), freq, gain, wave: 'sawtooth', bass: true, vibrato: 0 });
        }
        const duration = range(0.18, 0.26);
        const gain = 0.03 * (0.9 + rnd() * 0.24) * volume;
        const wave: OscillatorType = rnd() < 0.58 ? 'triangle' : 'square';
        notes.push({ at, duration, freq: melody[k], gain, wave, bass: false, vibrato: range(0.001, 0.004) });
        if (ACCENT_KINDS.has(kind) && k % 2 === 1) {
          const offset = range(0.03, 0.06);
          const freq = melody[k] * range(1.18, 1.34);
          const accentDuration = range(0.09, 0.14);
          const accentGain = 0.017 * (0.9 + rnd() * 0.22) * volume;
          notes.push({ at: at + offset, duration: accentDuration, freq, gain: accentGain, wave: 'square', bass: false, vibrato: 0 });
        }
      }
    }
    durationMs = Math.max(durationMs, Math.round((loops * loopLength + 0.32) * 1_000));
  }

  if (VOICE_KINDS.has(kind)) {
    const voice = VOICES[voiceProfile] ?? OTHER_VOICE;
    const scale = VOICE_SCALES[pick(3)];
    const count = (kind === 'trick_show' ? 20 : kind === 'sing_dance' ? 18 : 16) + pick(6);
    let index = pick(6);
    const line: number[] = [];
    for (let k = 0; k < count; k += 1) {
      const jump = rnd() < 0.18 ? (rnd() < 0.5 ? -2 : 2) : 0;
      const step = pick(3) - 1 + jump;
      index = clamp(index + step, 0, 5);
      let f = scale[index] * voice.factor;
      if (rnd() < 0.14) f *= 1.122;
      line.push(f * (0.97 + rnd() * 0.08));
    }
    const spacing = range(0.24, 0.34);
    const length = range(0.18, 0.25);
    const start = kind === 'sing' ? 0 : 0.24;
    const loops = (kind === 'trick_show' ? 3 : 2) + pick(2);
    const loopLength = count * spacing + 0.18;
    for (let loop = 0; loop < loops; loop += 1) {
      for (let k = 0; k < count; k += 1) {
        const at = 0.03 + start + loop * loopLength + k * spacing;
        const gain = voice.gain * (0.9 + rnd() * 0.22) * volume;
        const vibrato = voice.vibrato * (0.85 + rnd() * 0.4);
        notes.push({ at, duration: length * (0.92 + rnd() * 0.14), freq: line[k], gain, wave: voice.wave, bass: false, vibrato });
        if (k % 4 === 0) {
          const freq = line[k] * (0.48 + rnd() * 0.08);
          const under = voice.gain * (0.46 + rnd() * 0.12) * volume;
          notes.push({ at, duration: length * 0.95, freq, gain: under, wave: 'sine', bass: false, vibrato: 0 });
        }
      }
    }
    durationMs = Math.max(durationMs, Math.round((loops * loopLength + (kind === 'sing' ? 0.38 : 0.8)) * 1_000));
  }
  return { notes, durationMs };
}

// One stop action per oscillator of the running music.
let stops: Array<() => void> = [];

export function stopPerformanceSounds(): void {
  const list = stops;
  stops = [];
  for (const stop of list) {
    try {
      stop();
    } catch {
      // Already stopped.
    }
  }
}

function scheduleNote(ctx: AudioContext, note: ScoreNote, t0: number): void {
  const start = t0 + note.at;
  const end = start + note.duration;
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = note.wave;
  osc.frequency.setValueAtTime(note.freq, start);
  gain.gain.setValueAtTime(0.0001, start);
  let vibrato: OscillatorNode | null = null;
  if (note.bass) {
    osc.frequency.exponentialRampToValueAtTime(Math.max(36, note.freq * 0.45), end);
    gain.gain.exponentialRampToValueAtTime(Math.max(0.0001, note.gain), start + 0.006);
    gain.gain.exponentialRampToValueAtTime(0.0001, end);
  } else {
    gain.gain.exponentialRampToValueAtTime(Math.max(0.0001, note.gain), start + 0.02);
    gain.gain.exponentialRampToValueAtTime(Math.max(0.0002, note.gain * 0.72), start + note.duration * 0.65);
    gain.gain.exponentialRampToValueAtTime(0.0001, end);
    if (note.vibrato > 0) {
      vibrato = ctx.createOscillator();
      const depth = ctx.createGain();
      vibrato.type = 'sine';
      vibrato.frequency.value = 5.5;
      depth.gain.value = Math.max(1.5, note.freq * note.vibrato);
      vibrato.connect(depth).connect(osc.frequency);
      vibrato.start(start);
      vibrato.stop(end + 0.04);
    }
  }
  osc.connect(gain).connect(ctx.destination);
  osc.start(start);
  osc.stop(end + 0.03);
  const lfo = vibrato;
  stops.push(() => {
    osc.stop();
    lfo?.stop();
  });
}

export function playPerformanceMusic(req: PerformanceMusicRequest): PerformanceMusicResult {
  const base = BASE_MS[req.kind] ?? 0;
  const volume = outputVolumeOf(req.volumeMultiplier);
  if (!req.enabled || volume === 0 || base === 0) return { started: false, durationMs: base };
  const ctx = sharedAudioContext();
  if (!ctx) return { started: false, durationMs: base };
  try {
    if (ctx.state === 'suspended') void ctx.resume().catch(() => {});
    stopPerformanceSounds();
    const score = composePerformanceMusic(req);
    const t0 = ctx.currentTime;
    for (const note of score.notes) scheduleNote(ctx, note, t0);
    return { started: true, durationMs: score.durationMs };
  } catch (error) {
    console.warn('Failed to play performance music', error);
    stopPerformanceSounds();
    return { started: false, durationMs: base };
  }
}
