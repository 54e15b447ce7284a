import { layoutBubble } from './bubble';
import { describe, expect, it } from 'vitest';
import { characterScaleOf, petSizeOf } from '../avatar/size';
import type { Monitor } from '../types/window';
import {
  choosePanelSideInPage,
  choosePanelSideOnScreen,
  clampPanelSize,
  compactPlan,
  expandedPlan,
  petPointToStore,
  storedPetCenter,
  windowModeKey,
  type ExpandedInput,
  type WindowReadings,
} from './windowMode';

const monitor = (x: number, y: number, width: number, height: number): Monitor => ({
  name: 'screen',
  position: { x, y },
  size: { width, height },
  scaleFactor: 1,
  workArea: { position: { x, y }, size: { width, height } },
});

const readings = (over: Partial<WindowReadings> = {}): WindowReadings => ({
  outerPosition: { x: 400, y: 300 },
  outerSize: { width: 240, height: 240 },
  scaleFactor: 1,
  monitor: monitor(0, 0, 1280, 800),
  petCenter: { x: 120, y: 154 },
  ...over,
});

describe('pet size', () => {
  it.each([
    [3, 338],
    [0.2, 103],
    [1, 188],
    [1.8, 338],
    [0.55, 103],
    [undefined, 188],
    [Number.NaN, 188],
  ])('scale %s gives %i px', (scale, size) => {
    expect(petSizeOf(characterScaleOf(scale))).toBe(size);
  });
});

describe('panel size', () => {
  it.each([
    [{ width: 100, height: 2_000 }, { width: 340, height: 860 }],
    [{ width: 500.5, height: 400.4 }, { width: 501, height: 400 }],
    [{ width: 9_999, height: 1 }, { width: 780, height: 360 }],
    [null, { width: 460, height: 520 }],
  ])('%o -> %o', (given, expected) => {
    expect(clampPanelSize(given)).toEqual(expected);
  });
});

describe('mode key', () => {
  const state = { panelOpen: false, onboarding: false, panelSide: 'right' as const, panelSize: { width: 460, height: 520 }, petSize: 188 };
  it('changes with the mode, the side, the panel size and the pet size only', () => {
    const keys = new Set([
      windowModeKey(state),
      windowModeKey({ ...state, panelOpen: true }),
      windowModeKey({ ...state, panelOpen: true, panelSide: 'left' }),
      windowModeKey({ ...state, panelOpen: true, panelSize: { width: 500, height: 520 } }),
      windowModeKey({ ...state, onboarding: true }),
      windowModeKey({ ...state, petSize: 200 }),
    ]);
    expect(keys.size).toBe(6);
    expect(windowModeKey({ ...state, panelSide: 'left' })).toBe(windowModeKey(state));
    expect(windowModeKey({ ...state, onboarding: true, panelSide: 'left' })).toBe(windowModeKey({ ...state, onboarding: true }));
  });
});

describe('compact window', () => {
  it('is pet size plus 24 x 264 with the pet at a fixed place, on the same screen point', () => {
    const plan = compactPlan(188, readings());
    expect(plan.size).toEqual({ width: 212, height: 452 });
    expect(plan.minSize).toEqual(plan.size);
    // Centred, its top 152 px down: room for the bubble above it.
    expect(plan.petLocal).toEqual({ x: 106, y: 152 + 94 });
    // Pet centre on screen: (400 + 120, 300 + 154) = (520, 454).
    expect(plan.position).toEqual({ x: 520 - 106, y: 454 - 246 });
  });

  it('never goes below 200 x 240', () => {
    expect(compactPlan(103, readings({ petCenter: { x: 60, y: 60 } })).size).toEqual({ width: 200, height: 367 });
    expect(compactPlan(20, readings({ petCenter: { x: 60, y: 60 } })).size).toEqual({ width: 200, height: 284 });
  });

  it('is kept inside the work area', () => {
    const plan = compactPlan(188, readings({ outerPosition: { x: 1200, y: 700 } }));
    expect(plan.position).toEqual({ x: 1280 - 212, y: 800 - 452 });
  });

  it('converts to physical pixels with the scale factor', () => {
    const plan = compactPlan(188, readings({ scaleFactor: 2, outerSize: { width: 480, height: 480 }, petCenter: { x: 120, y: 154 }, monitor: null }));
    expect(plan.size).toEqual({ width: 424, height: 904 });
    expect(plan.position).toEqual({ x: 400 + 240 - 212, y: 300 + 308 - 492 });
  });

  it('uses the window centre when the pet is not laid out', () => {
    const plan = compactPlan(188, readings({ petCenter: null }));
    // The window centre (120, 120) stays the pet's screen point.
    expect(plan.position).toEqual({ x: 400 + 120 - 106, y: 300 + 120 - 246 });
  });

  it('leaves a default-height bubble room above the pet, under the quick chat too', () => {
    for (const petSize of [103, 188, 338]) {
      const plan = compactPlan(petSize, readings());
      const pet = { left: plan.petLocal.x - petSize / 2, right: plan.petLocal.x + petSize / 2, top: plan.petLocal.y - petSize / 2, bottom: plan.petLocal.y + petSize / 2 };
      const layout = layoutBubble({
        panelOpen: false,
        windowWidth: plan.size.width,
        windowHeight: plan.size.height,
        pet,
        panel: null,
        quickChatTop: pet.bottom + 34,
        measured: { width: 180, height: 88 },
      });
      expect(layout.placement).toBe('above');
      expect(layout.overflow).toBe(false);
      expect(layout.top + 88).toBeLessThanOrEqual(pet.top);
    }
  });
});

describe('expanded window', () => {
  const input = (over: Partial<ExpandedInput> = {}): ExpandedInput => ({
    onboarding: false,
    panelOpen: true,
    panelSide: 'right',
    panelSize: { width: 460, height: 520 },
    petSize: 188,
    stored: { width: 212, height: 360 },
    anchor: null,
    ...over,
  });

  // A screen with room around the window for the cases that are not about its edges.
  const roomy = (over: Partial<WindowReadings> = {}) => readings({ monitor: monitor(0, 0, 2560, 1440), ...over });

  it('grows to at least 640 x 560 and keeps the pet where the anchor was', () => {
    const anchor = { globalX: 520, globalY: 454, localX: 118, localY: 154 };
    const plan = expandedPlan(input({ anchor }), roomy());
    expect(plan.minSize).toEqual({ width: 640, height: 560 });
    // 212 + 460 + 22 = 694; 520 + 26 = 546 -> 560.
    expect(plan.size).toEqual({ width: 694, height: 560 });
    // Pet at the left edge (94 + 2), same screen point.
    expect(plan.petLocal).toEqual({ x: 96, y: 154 });
    expect(plan.position).toEqual({ x: 520 - 96, y: 454 - 154 });
  });

  it('puts the pet on the right edge when the panel opens to its left', () => {
    const plan = expandedPlan(input({ panelSide: 'left' }), roomy({ outerPosition: { x: 700, y: 300 } }));
    expect(plan.petLocal.x).toBe(694 - 94 - 2);
    expect(plan.position.x).toBe(820 - 598);
  });

  it.each<{ label: string; over: Partial<ExpandedInput>; size: { width: number; height: number } }>([
    { label: 'a large stored window', over: { stored: { width: 900, height: 700 } }, size: { width: 900, height: 700 } },
    { label: 'bounded by 1120 x 920', over: { stored: { width: 5_000, height: 5_000 } }, size: { width: 1_120, height: 920 } },
    { label: 'a wide panel', over: { panelSize: { width: 780, height: 860 } }, size: { width: 1_014, height: 886 } },
    { label: 'a large pet', over: { petSize: 338 }, size: { width: 844, height: 560 } },
  ])('sizes $label', ({ over, size }) => {
    expect(expandedPlan(input(over), roomy()).size).toEqual(size);
  });

  // The pet at a screen point (the window's outer position + its centre at 120, 154), the panel
  // on one side: the window stays on the 1280 x 800 work area and, where it can, the pet keeps
  // its screen point.
  it.each<{ label: string; at: { x: number; y: number }; over: Partial<ExpandedInput>; size: { width: number; height: number }; keeps: boolean }>([
    { label: 'parked on the right, panel on its left', at: { x: 1180, y: 454 }, over: { panelSide: 'left' }, size: { width: 694, height: 560 }, keeps: true },
    { label: 'parked on the right, grown by 150 x 90', at: { x: 1180, y: 454 }, over: { panelSide: 'left', panelSize: { width: 610, height: 610 } }, size: { width: 844, height: 636 }, keeps: true },
    { label: 'the left panel as wide as it goes', at: { x: 900, y: 454 }, over: { panelSide: 'left', panelSize: { width: 780, height: 520 } }, size: { width: 996, height: 560 }, keeps: true },
    { label: 'the right panel as wide as it goes', at: { x: 500, y: 454 }, over: { panelSide: 'right', panelSize: { width: 780, height: 520 } }, size: { width: 876, height: 560 }, keeps: true },
    { label: 'near the bottom', at: { x: 520, y: 700 }, over: {}, size: { width: 694, height: 560 }, keeps: true },
    { label: 'taller than the work area', at: { x: 520, y: 454 }, over: { stored: { width: 212, height: 900 } }, size: { width: 694, height: 800 }, keeps: true },
    { label: 'too close to the left edge for the least window', at: { x: 300, y: 454 }, over: { panelSide: 'left' }, size: { width: 640, height: 560 }, keeps: true },
    { label: 'half off the left edge', at: { x: 40, y: 454 }, over: { panelSide: 'left' }, size: { width: 640, height: 560 }, keeps: false },
  ])('on the work area: $label', ({ at, over, size, keeps }) => {
    const plan = expandedPlan(input(over), readings({ outerPosition: { x: at.x - 120, y: at.y - 154 } }));
    expect(plan.size).toEqual(size);
    expect(plan.position.x).toBeGreaterThanOrEqual(0);
    expect(plan.position.y).toBeGreaterThanOrEqual(0);
    expect(plan.position.x + plan.size.width).toBeLessThanOrEqual(1280);
    expect(plan.position.y + plan.size.height).toBeLessThanOrEqual(800);
    const pet = { x: plan.position.x + plan.petLocal.x, y: plan.position.y + plan.petLocal.y };
    if (keeps) expect(pet).toEqual(at);
    else expect(pet).not.toEqual(at);
  });

  it('clamps the pet into the window vertically', () => {
    const anchor = { globalX: 520, globalY: 1_000, localX: 118, localY: 900 };
    expect(expandedPlan(input({ anchor }), readings()).petLocal.y).toBe(560 - 94 - 2);
  });

  it('centres the pet during onboarding and keeps the window inside the work area', () => {
    const plan = expandedPlan(input({ onboarding: true, panelOpen: false }), readings({ outerPosition: { x: 10, y: 10 } }));
    expect(plan.petLocal.x).toBe(347);
    expect(plan.position).toEqual({ x: 0, y: 10 });
    // Without the work-area clamp it would be 10 + 120 - 347.
    const open = expandedPlan(input({ onboarding: false, panelOpen: true }), readings({ outerPosition: { x: 10, y: 10 } }));
    expect(open.position.x).toBe(10 + 120 - 96);
    expect(open.petLocal.x).toBe(96);
  });
});

describe('panel side', () => {
  const pet = { panelWidth: 460, petLeft: 12, petRight: 200 };
  it.each<{ label: string; outerX: number; side: 'left' | 'right' }>([
    { label: 'room on the right only', outerX: 0, side: 'right' },
    { label: 'near the right edge of the screen', outerX: 1_070, side: 'left' },
    { label: 'room on both sides, more on the left', outerX: 700, side: 'left' },
    { label: 'room on both sides, more on the right', outerX: 500, side: 'right' },
  ])('$label', ({ outerX, side }) => {
    expect(choosePanelSideOnScreen(pet, { x: outerX, y: 100 }, 1, monitor(0, 0, 1600, 900))).toBe(side);
  });

  it('takes the side with more room when neither fits', () => {
    expect(choosePanelSideOnScreen(pet, { x: 200, y: 0 }, 1, monitor(0, 0, 700, 600))).toBe('right');
    expect(choosePanelSideOnScreen(pet, { x: 300, y: 0 }, 1, monitor(0, 0, 700, 600))).toBe('left');
  });

  it('treats an unknown monitor as unbounded on the right', () => {
    expect(choosePanelSideOnScreen(pet, { x: 5_000, y: 0 }, 1, null)).toBe('right');
  });

  it('uses the page room without the shell', () => {
    expect(choosePanelSideInPage({ panelWidth: 460, petLeft: 400, petRight: 588 }, 1_200)).toBe('right');
    expect(choosePanelSideInPage({ panelWidth: 460, petLeft: 700, petRight: 888 }, 1_200)).toBe('left');
  });
});

describe('the pet point stored with the window', () => {
  const stored = { width: 899, height: 666, pet_x: 797, pet_y: 420 };
  it.each([
    ['the stored size', stored, { width: 899, height: 666 }, 1, { x: 797, y: 420 }],
    ['two device pixels per point', stored, { width: 899, height: 666 }, 2, { x: 398.5, y: 210 }],
    ['a window of another size', stored, { width: 212, height: 452 }, 1, null],
    ['an older store', { width: 899, height: 666 }, { width: 899, height: 666 }, 1, null],
    ['a point outside the window', { ...stored, pet_x: 899 }, { width: 899, height: 666 }, 1, null],
    ['no settings', null, { width: 899, height: 666 }, 1, null],
  ])('%s', (_, settings, outer, sf, expected) => {
    expect(storedPetCenter(settings, outer, sf)).toEqual(expected);
  });

  it('puts the compact window around the pet where the open panel had it', () => {
    // The panel on the pet's left: the pet sat near the right edge of the stored window.
    const center = storedPetCenter(stored, { width: 899, height: 666 }, 1);
    const plan = compactPlan(188, readings({ outerPosition: { x: 62, y: 133 }, outerSize: { width: 899, height: 666 }, petCenter: center }));
    expect({ x: plan.position.x + plan.petLocal.x, y: plan.position.y + plan.petLocal.y }).toEqual({ x: 62 + 797, y: 133 + 420 });
    // What the page stores back from the compact window is that same point.
    expect(petPointToStore(plan.petLocal, 1)).toEqual({ petX: 106, petY: 246 });
    expect(petPointToStore(null, 1)).toBeNull();
  });
});
