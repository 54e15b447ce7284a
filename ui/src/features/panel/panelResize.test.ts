import { describe, expect, it } from 'vitest';
import { resizedPanelSize } from './panelResize';

describe('panel resize corner', () => {
  const start = { at: { x: 900, y: 700 }, width: 460, height: 520 };
  const window694 = { width: 694, height: 560 };
  it.each<{ label: string; pointer: { x: number; y: number }; inner: { width: number; height: number }; size: { width: number; height: number } }>([
    { label: 'grows by what the pointer moved on the screen', pointer: { x: 1050, y: 790 }, inner: { width: 2000, height: 2000 }, size: { width: 610, height: 610 } },
    { label: 'shrinks, never below 340 x 360', pointer: { x: 500, y: 300 }, inner: window694, size: { width: 340, height: 360 } },
    { label: 'held to the window minus 16 x 12', pointer: { x: 1200, y: 900 }, inner: window694, size: { width: 678, height: 548 } },
    { label: 'held to 780 x 860 in a big window', pointer: { x: 2000, y: 2000 }, inner: { width: 1120, height: 920 }, size: { width: 780, height: 860 } },
    { label: 'a window smaller than the minimum still allows it', pointer: { x: 900, y: 700 }, inner: { width: 300, height: 300 }, size: { width: 340, height: 360 } },
    { label: 'rounds fractions of a pixel', pointer: { x: 900.6, y: 699.4 }, inner: window694, size: { width: 461, height: 519 } },
  ])('$label', ({ pointer, inner, size }) => {
    expect(resizedPanelSize(start, pointer, inner)).toEqual(size);
  });
});
