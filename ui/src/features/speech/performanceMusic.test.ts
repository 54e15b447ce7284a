import { afterEach, describe, expect, it } from 'vitest';
import { composePerformanceMusic, playPerformanceMusic, stopPerformanceSounds } from './performanceMusic';

// An audio context that counts its oscillators and the ones stopped early.
class FakeParam {
  value = 0;
  setValueAtTime() {}
  exponentialRampToValueAtTime() {}
}
class FakeNode {
  connect(next: unknown) {
    return next;
  }
}
const made: FakeOscillator[] = [];
class FakeOscillator extends FakeNode {
  type = 'sine';
  frequency = new FakeParam();
  stops: Array<number | undefined> = [];
  constructor() {
    super();
    made.push(this);
  }
  start() {}
  stop(at?: number) {
    this.stops.push(at);
  }
}
class FakeContext {
  static count = 0;
  state = 'running';
  currentTime = 5;
  destination = new FakeNode();
  constructor() {
    FakeContext.count += 1;
  }
  createOscillator() {
    return new FakeOscillator();
  }
  createGain() {
    return Object.assign(new FakeNode(), { gain: new FakeParam() });
  }
  resume() {
    return Promise.resolve();
  }
}
(window as unknown as { AudioContext: unknown }).AudioContext = FakeContext;

const request = { kind: 'trick_show', enabled: true, voiceProfile: 'robot_f1', volumeMultiplier: 1, variationIndex: 77 };

afterEach(() => {
  stopPerformanceSounds();
  made.length = 0;
});

describe('performance music', () => {
  it('the same request gives the same score; another variation another one', () => {
    const a = composePerformanceMusic(request);
    expect(composePerformanceMusic(request)).toEqual(a);
    expect(composePerformanceMusic({ ...request, variationIndex: 78 }).notes).not.toEqual(a.notes);
  });

  it('lasts at least its base duration and as long as its loops; sing has no beat', () => {
    const rows: Array<[string, number]> = [
      ['dance', 14_200],
      ['sing', 15_400],
      ['spin', 17_000],
      ['trick_show', 20_500],
      ['sing_dance', 18_200],
    ];
    for (const [kind, base] of rows) {
      for (let v = 0; v < 20; v += 1) {
        const score = composePerformanceMusic({ ...request, kind, variationIndex: v });
        const last = Math.max(...score.notes.map((n) => n.at + n.duration));
        expect(score.durationMs).toBeGreaterThanOrEqual(base);
        expect(score.durationMs).toBeGreaterThanOrEqual(Math.round(last * 1_000));
        expect(score.notes.some((n) => n.bass)).toBe(kind !== 'sing');
      }
    }
  });

  it('scales every gain by the volume', () => {
    const loud = composePerformanceMusic(request).notes.map((n) => n.gain);
    const soft = composePerformanceMusic({ ...request, volumeMultiplier: 0.5 }).notes.map((n) => n.gain);
    soft.forEach((g, i) => expect(g).toBeCloseTo(loud[i] / 2, 10));
  });

  it('plays nothing when muted or at volume 0', () => {
    expect(playPerformanceMusic({ ...request, enabled: false })).toEqual({ started: false, durationMs: 20_500 });
    expect(playPerformanceMusic({ ...request, volumeMultiplier: 0 })).toEqual({ started: false, durationMs: 20_500 });
    expect(made).toHaveLength(0);
  });

  it('starts one oscillator per note (two with vibrato) and stops them all, once', () => {
    const score = composePerformanceMusic(request);
    const result = playPerformanceMusic(request);
    expect(result).toEqual({ started: true, durationMs: score.durationMs });
    const withVibrato = score.notes.filter((n) => n.vibrato > 0).length;
    expect(made).toHaveLength(score.notes.length + withVibrato);
    // Each note is scheduled to stop on its own first.
    expect(made.every((o) => o.stops.length === 1)).toBe(true);
    stopPerformanceSounds();
    expect(made.every((o) => o.stops.length === 2 && o.stops[1] === undefined)).toBe(true);
    stopPerformanceSounds();
    expect(made.every((o) => o.stops.length === 2)).toBe(true);
  });

  it('a new performance stops the music of the previous one', () => {
    playPerformanceMusic({ ...request, kind: 'dance' });
    const first = [...made];
    playPerformanceMusic({ ...request, kind: 'spin' });
    expect(first.every((o) => o.stops.length === 2)).toBe(true);
    expect(FakeContext.count).toBe(1);
  });
});
