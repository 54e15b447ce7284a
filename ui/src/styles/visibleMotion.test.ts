import { describe, expect, it } from 'vitest';
import { cubicBezier } from '../types/easing';
import { motionSampler, sameLook } from './visibleMotion';

type Keyframe = Record<string, string | number>;

function animation(keyframes: Keyframe[], timing: Record<string, unknown> = {}): Animation {
  const frames = keyframes.map((k, i) => ({ computedOffset: i / (keyframes.length - 1), easing: 'linear', ...k }));
  const computed = { duration: 1_000, delay: 0, iterations: 1, direction: 'normal', ...timing };
  return { effect: { getKeyframes: () => frames, getComputedTiming: () => computed } } as unknown as Animation;
}

const SCALE = { px: 2, deg: 10, factor: 100 };
const custom = (name: string) => ({ '--base': '2deg', '--empty': '' })[name] ?? '';
const round = (xs: number[]) => xs.map((x) => Math.round(x * 1000) / 1000);

describe('motionSampler', () => {
  // [what, keyframes, timing, [time, sample in device pixels or colour levels][]]
  const cases: [string, Keyframe[], Record<string, unknown>, [number, number[]][]][] = [
    ['a translation in two spellings', [{ transform: 'translate(0px)' }, { transform: 'translateY(-9px)' }], {}, [[0, [0, 0]], [500, [0, -9]], [1_000, [0, -18]]]],
    ['a rotation from custom properties and calc()', [{ transform: 'rotate(var(--base, 0deg))' }, { transform: 'rotate(calc(var(--base, 0deg) + 1.6deg))' }], {}, [[0, [20]], [1_000, [36]]]],
    ['a fallback where the property is unset, with a product', [{ transform: 'rotate(var(--empty, 1deg))' }, { transform: 'rotate(calc(var(--none, 1deg) * 3))' }], {}, [[1_000, [30]]]],
    ['none beside a list, and a scale of one number', [{ transform: 'none' }, { transform: 'rotate(2deg) scale(1.5)' }], {}, [[0, [0, 100, 100]], [500, [10, 125, 125]]]],
    ['opacity in colour levels', [{ opacity: '0' }, { opacity: '1' }], {}, [[500, [127.5]]]],
    ['eased per keyframe', [{ opacity: '0', easing: 'ease-in-out' }, { opacity: '1' }], {}, [[250, [Math.round(cubicBezier(0.42, 0, 0.58, 1)(0.25) * 255 * 1000) / 1000]]]],
    ['after a delay, alternating, its last iteration at its end', [{ opacity: '0' }, { opacity: '1' }], { delay: 200, iterations: 2, direction: 'alternate' }, [[100, [0]], [700, [127.5]], [1_700, [127.5]], [2_200, [0]], [9_000, [0]]]],
    ['looping', [{ opacity: '0' }, { opacity: '1' }], { iterations: Number.POSITIVE_INFINITY }, [[1_250, [63.75]]]],
  ];
  it.each(cases)('reads %s', (_, keyframes, timing, samples) => {
    const sample = motionSampler(animation(keyframes, timing), SCALE, custom);
    expect(sample).not.toBeNull();
    for (const [time, look] of samples) expect(round(sample!(time))).toEqual(look);
  });

  it.each<[string, Keyframe[], Record<string, unknown>]>([
    ['a filter', [{ filter: 'saturate(1)' }, { filter: 'saturate(2)' }], {}],
    ['lists of different functions', [{ transform: 'rotate(1deg)' }, { transform: 'scale(2)' }], {}],
    ['a unit it cannot size', [{ transform: 'translate(0%)' }, { transform: 'translate(50%)' }], {}],
    ['a stepped easing', [{ opacity: '0', easing: 'steps(4)' }, { opacity: '1' }], {}],
    ['a property missing from a keyframe', [{ opacity: '0', transform: 'none' }, { opacity: '1' }], {}],
    ['no duration', [{ opacity: '0' }, { opacity: '1' }], { duration: 0 }],
  ])('has no sampler for %s (its time is always written)', (_, keyframes, timing) => {
    expect(motionSampler(animation(keyframes, timing), SCALE, custom)).toBeNull();
  });

  it('counts a change of half a unit as visible', () => {
    expect(sameLook([1, 2], [1.49, 1.6])).toBe(true);
    expect(sameLook([1, 2], [1.5, 2])).toBe(false);
  });
});
