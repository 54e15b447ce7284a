// The robot voice chain's settings per voice: pairs are [fast, normal] unless noted.
import type { EvolutionVoice } from '../../avatar/evolution';

type Pair = readonly [number, number];

interface VoiceRow {
  output: number;
  ringHz: number;
  highPass: number;
  // [en, other] centre and its Q.
  bandPass: Pair;
  bandQ: number;
  wet: Pair;
  shimmer: Pair;
  wobbleHz: number;
  wobbleWet: Pair;
  wobbleDetune: Pair;
}

const DEFAULT_ROW: VoiceRow = {
  output: 0.94,
  ringHz: 74,
  highPass: 96,
  bandPass: [2_060, 1_820],
  bandQ: 2.8,
  wet: [0.2, 0.3],
  shimmer: [0.045, 0.045],
  wobbleHz: 37,
  wobbleWet: [0.028, 0.056],
  wobbleDetune: [24, 36],
};

const VOICES: Readonly<Record<string, Partial<VoiceRow>>> = {
  robot_f1: { output: 0.92, ringHz: 92, highPass: 178, bandPass: [2_740, 2_460], bandQ: 3.2, wet: [0.22, 0.32], shimmer: [0.045, 0.06], wobbleHz: 43, wobbleWet: [0.03, 0.06], wobbleDetune: [26, 40] },
  robot_f2: { output: 0.93, ringHz: 86, highPass: 165, bandPass: [2_520, 2_290], bandQ: 3, wet: [0.2, 0.3], shimmer: [0.043, 0.056], wobbleHz: 40, wobbleWet: [0.028, 0.055], wobbleDetune: [24, 37] },
  robot_m1: { output: 0.95, ringHz: 62, highPass: 118, bandPass: [1_880, 1_660], bandQ: 2.6, wet: [0.19, 0.28], shimmer: [0.042, 0.055], wobbleHz: 34, wobbleWet: [0.027, 0.053], wobbleDetune: [22, 34] },
  robot_m2: { output: 0.94, ringHz: 70, highPass: 122, bandPass: [2_030, 1_790], bandQ: 2.7, wet: [0.2, 0.29], shimmer: [0.043, 0.057], wobbleHz: 36, wobbleWet: [0.028, 0.056], wobbleDetune: [23, 35] },
};

const OTHER: Partial<VoiceRow> = { ringHz: 78, highPass: 96, bandPass: [1_980, 1_750], bandQ: 2.7, wet: [0.2, 0.29], shimmer: [0.043, 0.056], wobbleHz: 35, wobbleWet: [0.028, 0.054], wobbleDetune: [23, 35] };

export interface RobotSettings {
  dry: number;
  output: number;
  ringBase: number;
  ringHz: number;
  ringDepth: number;
  ringOffset: number;
  highPass: number;
  bandPass: number;
  bandQ: number;
  lowPass: number;
  presenceHz: number;
  presenceGain: number;
  curveK: number;
  wet: number;
  shimmer: number;
  wobbleHz: number;
  wobbleWet: number;
  wobbleDetune: number;
}

// fast picks the first of each [fast, normal] pair; en the first of each language pair.
export function robotSettings(voice: string, fast: boolean, en: boolean, volume: number, evo: EvolutionVoice): RobotSettings {
  const row: VoiceRow = { ...DEFAULT_ROW, ...(VOICES[voice] ?? OTHER) };
  const f = (pair: Pair) => (fast ? pair[0] : pair[1]);
  return {
    dry: fast ? 0.5 : 0.58,
    output: Math.min(1.2, row.output * volume * evo.outputSoftness),
    ringBase: Math.min(0.64, 0.24 * evo.ringMultiplier),
    ringHz: row.ringHz,
    ringDepth: Math.min(0.52, (fast ? 0.22 : 0.3) * evo.ringMultiplier),
    ringOffset: fast ? 0.16 : 0.12,
    highPass: row.highPass,
    bandPass: en ? row.bandPass[0] : row.bandPass[1],
    bandQ: row.bandQ,
    lowPass: en ? 3_600 : 3_400,
    presenceHz: en ? 2_500 : 2_200,
    presenceGain: Math.min(4.8, 1.8 + evo.presenceBoost),
    curveK: Math.round((fast ? 76 : 98) * evo.distortionBoost),
    wet: Math.min(0.54, f(row.wet) * evo.modulationMultiplier),
    shimmer: Math.min(0.16, f(row.shimmer) * evo.shimmerMultiplier),
    wobbleHz: row.wobbleHz,
    wobbleWet: Math.min(0.11, f(row.wobbleWet) * evo.modulationMultiplier),
    wobbleDetune: Math.min(58, f(row.wobbleDetune) * evo.modulationMultiplier),
  };
}

export function shaperCurve(k: number): Float32Array<ArrayBuffer> {
  const n = 44_100;
  const curve = new Float32Array(new ArrayBuffer(n * 4));
  for (let i = 0; i < n; i += 1) {
    const u = (2 * i) / n - 1;
    curve[i] = ((3 + k) * u * 20 * (Math.PI / 180)) / (Math.PI + k * Math.abs(u));
  }
  return curve;
}

// Builds the chain from an audio element; returns the oscillators to start and a teardown.
export function buildRobotChain(ctx: AudioContext, audio: HTMLAudioElement, s: RobotSettings): { start(): void; teardown(): void } {
  const source = ctx.createMediaElementSource(audio);
  const dry = ctx.createGain();
  dry.gain.value = s.dry;
  const compressor = ctx.createDynamicsCompressor();
  compressor.threshold.value = -20;
  compressor.knee.value = 22;
  compressor.ratio.value = 3.2;
  compressor.attack.value = 0.003;
  compressor.release.value = 0.17;
  const output = ctx.createGain();
  output.gain.value = s.output;
  const ring = ctx.createGain();
  ring.gain.value = s.ringBase;
  const ringOsc = ctx.createOscillator();
  ringOsc.type = 'triangle';
  ringOsc.frequency.value = s.ringHz;
  const ringDepth = ctx.createGain();
  ringDepth.gain.value = s.ringDepth;
  const offset = ctx.createConstantSource();
  offset.offset.value = s.ringOffset;
  const highPass = ctx.createBiquadFilter();
  highPass.type = 'highpass';
  highPass.frequency.value = s.highPass;
  const bandPass = ctx.createBiquadFilter();
  bandPass.type = 'bandpass';
  bandPass.frequency.value = s.bandPass;
  bandPass.Q.value = s.bandQ;
  const shaper = ctx.createWaveShaper();
  shaper.curve = shaperCurve(s.curveK);
  shaper.oversample = '4x';
  const lowPass = ctx.createBiquadFilter();
  lowPass.type = 'lowpass';
  lowPass.frequency.value = s.lowPass;
  lowPass.Q.value = 0.8;
  const presence = ctx.createBiquadFilter();
  presence.type = 'peaking';
  presence.frequency.value = s.presenceHz;
  presence.Q.value = 1.1;
  presence.gain.value = s.presenceGain;
  const wet = ctx.createGain();
  wet.gain.value = s.wet;
  const delay = ctx.createDelay(0.05);
  delay.delayTime.value = 0.016;
  const feedback = ctx.createGain();
  feedback.gain.value = 0.09;
  const shimmer = ctx.createGain();
  shimmer.gain.value = s.shimmer;
  const wobble = ctx.createOscillator();
  wobble.type = 'sine';
  wobble.frequency.value = s.wobbleHz;
  const wobbleWet = ctx.createGain();
  wobbleWet.gain.value = s.wobbleWet;
  const wobbleDetune = ctx.createGain();
  wobbleDetune.gain.value = s.wobbleDetune;

  source.connect(dry).connect(compressor);
  source.connect(ring);
  ringOsc.connect(ringDepth).connect(ring.gain);
  offset.connect(ring.gain);
  ring.connect(highPass).connect(bandPass).connect(shaper).connect(lowPass).connect(presence).connect(wet).connect(compressor);
  presence.connect(delay);
  delay.connect(feedback).connect(delay);
  delay.connect(shimmer).connect(compressor);
  wobble.connect(wobbleWet).connect(wet.gain);
  wobble.connect(wobbleDetune).connect(bandPass.detune);
  compressor.connect(output).connect(ctx.destination);

  const nodes: AudioNode[] = [source, dry, compressor, output, ring, ringOsc, ringDepth, offset, highPass, bandPass, shaper, lowPass, presence, wet, delay, feedback, shimmer, wobble, wobbleWet, wobbleDetune];
  const sources = [ringOsc, offset, wobble];
  let down = false;
  return {
    start() {
      sources.forEach((n) => n.start());
    },
    teardown() {
      if (down) return;
      down = true;
      for (const n of sources) {
        try {
          n.stop();
        } catch {
          // Never started.
        }
      }
      nodes.forEach((n) => n.disconnect());
      void ctx.close().catch(() => {});
    },
  };
}
