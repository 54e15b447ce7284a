import { describe, expect, it } from 'vitest';
import { adjustColor, mixColor, scaleDuration } from './colors';

describe('adjustColor', () => {
  it.each([
    ['#ff0000', {}, '#ff0000'],
    ['#FF0000', { hueShift: 120 }, '#00ff00'],
    ['#ff0000', { hueShift: -120 }, '#0000ff'],
    ['#ff0000', { hueShift: 480 }, '#00ff00'],
    ['#ff0000', { saturationMul: 0 }, '#808080'],
    ['#808080', { lightnessAdd: 1 }, '#ffffff'],
    ['#808080', { lightnessAdd: -2 }, '#000000'],
    [' #336699 ', {}, '#336699'],
    ['blue', {}, '#ffffff'],
    ['#12345', { lightnessAdd: -0.5 }, '#808080'],
  ])('adjusts %j by %j to %s', (color, adjustment, expected) => {
    expect(adjustColor(color, adjustment)).toBe(expected);
  });
});

describe('mixColor', () => {
  it.each([
    ['#000000', '#ffffff', 0.5, '#808080'],
    ['#000000', '#ffffff', 2, '#ffffff'],
    ['#000000', '#ffffff', -1, '#000000'],
    ['#FF0000', '#0000FF', 0.25, '#bf0040'],
    [' #102030 ', '#102030', 0.3, '#102030'],
    ['not-a-colour', '#ffffff', 0.5, 'not-a-colour'],
    ['#abcdef', 'nope', 0.5, '#abcdef'],
    [' #ABCDEF', '#fff', 0.5, ' #ABCDEF'],
  ])('mixes %j and %j at %s to %j', (a, b, t, expected) => {
    expect(mixColor(a, b, t)).toBe(expected);
  });
});

describe('scaleDuration', () => {
  it.each([
    ['1.2s', 1.2, '1s'],
    ['0.65s', 1.3, '0.5s'],
    ['0.65s', 0.5, '0.9s'],
    ['2.9s', 10, '1.21s'],
    ['840ms', 2, '420ms'],
    ['1000ms', 3, '417ms'],
    [' 1.3s ', 1, '1.3s'],
    ['.5s', 1, '0.5s'],
    ['0s', 2, '0s'],
    ['-1s', 2, '-1s'],
    ['fast', 2, 'fast'],
    ['1.2', 2, '1.2'],
    ['1.2s', Number.NaN, '1.2s'],
  ])('scales %j by %s to %j', (duration, multiplier, expected) => {
    expect(scaleDuration(duration, multiplier)).toBe(expected);
  });
});
