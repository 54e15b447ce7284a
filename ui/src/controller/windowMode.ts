// Window modes: compact (the pet alone) and expanded (panel or onboarding beside the pet).
// Window coordinates are CSS pixels; shell calls take physical pixels.
import { clamp } from '../types/numbers';
import type { Monitor, Point, Size } from '../types/window';
import {
  COMPACT_EXTRA,
  COMPACT_MIN,
  COMPACT_PET_TOP,
  EXPANDED_MAX,
  EXPANDED_MIN,
  PANEL_BOUNDS,
  STORED_MIN,
} from './constants';
import type { PanelSide } from './contracts';

export function clampPanelSize(size: Partial<Size> | null | undefined): Size {
  const w = typeof size?.width === 'number' && Number.isFinite(size.width) ? size.width : 460;
  const h = typeof size?.height === 'number' && Number.isFinite(size.height) ? size.height : 520;
  return {
    width: clamp(Math.round(w), PANEL_BOUNDS.minWidth, PANEL_BOUNDS.maxWidth),
    height: clamp(Math.round(h), PANEL_BOUNDS.minHeight, PANEL_BOUNDS.maxHeight),
  };
}

export interface ModeState {
  panelOpen: boolean;
  onboarding: boolean;
  panelSide: PanelSide;
  panelSize: Size;
  petSize: number;
}

// The pet size is part of the key so a new character scale re-lays the window in either mode.
export function windowModeKey(s: ModeState): string {
  if (!s.panelOpen && !s.onboarding) return `compact:${s.petSize}`;
  const where = s.onboarding ? 'center' : s.panelSide;
  return `expanded:${where}:${s.panelSize.width}x${s.panelSize.height}:${s.petSize}`;
}

export interface Anchor {
  globalX: number;
  globalY: number;
  localX: number;
  localY: number;
}

export interface WindowReadings {
  outerPosition: Point;
  outerSize: Size;
  scaleFactor: number;
  monitor: Monitor | null;
  // Centre of the pet button in window coordinates; null when it is not laid out.
  petCenter: Point | null;
}

// The pet's centre in the window as stored with it (window coordinates), while the window still
// has the stored size: the window was put where it was stored and the pet belongs at that point.
export function storedPetCenter(
  stored: { width: number; height: number; pet_x?: number | null; pet_y?: number | null } | null,
  outerSize: Size,
  scaleFactor: number,
): Point | null {
  if (!stored || typeof stored.pet_x !== 'number' || typeof stored.pet_y !== 'number') return null;
  if (stored.width !== outerSize.width || stored.height !== outerSize.height) return null;
  if (stored.pet_x < 0 || stored.pet_y < 0 || stored.pet_x >= stored.width || stored.pet_y >= stored.height) return null;
  const sf = Number.isFinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1;
  return { x: stored.pet_x / sf, y: stored.pet_y / sf };
}

// The pet's centre as stored with the window (physical px), from its centre in window coordinates.
export function petPointToStore(center: Point | null, scaleFactor: number): { petX: number; petY: number } | null {
  if (!center || !Number.isFinite(center.x) || !Number.isFinite(center.y) || center.x < 0 || center.y < 0) return null;
  const sf = Number.isFinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1;
  return { petX: Math.round(center.x * sf), petY: Math.round(center.y * sf) };
}

export interface StoredGeometry {
  width: number;
  height: number;
}

export interface WindowPlan {
  minSize: Size;
  size: Size;
  position: Point;
  // Where the pet's centre must sit in the new window.
  petLocal: Point;
}

export const toPhysical = (value: number, sf: number) => Math.max(1, Math.round(value * sf));

function scaleOf(readings: WindowReadings): number {
  const sf = readings.scaleFactor;
  return typeof sf === 'number' && Number.isFinite(sf) && sf > 0 ? sf : 1;
}

function currentCenter(readings: WindowReadings, sf: number): Point {
  if (readings.petCenter) return readings.petCenter;
  return { x: readings.outerSize.width / sf / 2, y: readings.outerSize.height / sf / 2 };
}

// Keeps a window of `size` (physical) inside the monitor's work area.
function clampIntoWorkArea(position: Point, size: Size, monitor: Monitor | null): Point {
  if (!monitor?.workArea) return position;
  const { position: wa, size: ws } = monitor.workArea;
  return {
    x: Math.round(clamp(position.x, wa.x, Math.max(wa.x, wa.x + ws.width - size.width))),
    y: Math.round(clamp(position.y, wa.y, Math.max(wa.y, wa.y + ws.height - size.height))),
  };
}

export function compactPlan(petSize: number, readings: WindowReadings): WindowPlan {
  const sf = scaleOf(readings);
  const W = Math.max(COMPACT_MIN.width, Math.round(petSize + COMPACT_EXTRA.width));
  const H = Math.max(COMPACT_MIN.height, Math.round(petSize + COMPACT_EXTRA.height));
  const c = currentCenter(readings, sf);
  const half = petSize / 2;
  // A fixed place, so the bubble always has its room above the pet.
  const local = { x: W / 2, y: COMPACT_PET_TOP + half };
  const screen = { x: readings.outerPosition.x + c.x * sf, y: readings.outerPosition.y + c.y * sf };
  const size = { width: toPhysical(W, sf), height: toPhysical(H, sf) };
  const position = clampIntoWorkArea(
    { x: Math.round(screen.x - local.x * sf), y: Math.round(screen.y - local.y * sf) },
    size,
    readings.monitor,
  );
  return { minSize: size, size, position, petLocal: local };
}

export interface ExpandedInput {
  onboarding: boolean;
  panelOpen: boolean;
  panelSide: PanelSide;
  panelSize: Size;
  petSize: number;
  stored: StoredGeometry;
  anchor: Anchor | null;
}

export function expandedPlan(input: ExpandedInput, readings: WindowReadings): WindowPlan {
  const sf = scaleOf(readings);
  const { petSize, onboarding } = input;
  const m = onboarding ? 8 : 2;
  const storedW = Math.max(STORED_MIN.width, Math.round(input.stored.width / sf));
  const storedH = Math.max(STORED_MIN.height, Math.round(input.stored.height / sf));
  const cw = Math.max(COMPACT_MIN.width, Math.round(petSize + COMPACT_EXTRA.width));
  const panel = clampPanelSize(input.panelSize);
  let W = clamp(Math.max(Math.max(EXPANDED_MIN.width, cw + panel.width + 22), storedW), EXPANDED_MIN.width, EXPANDED_MAX.width);
  let H = clamp(Math.max(storedH, Math.max(EXPANDED_MIN.height, panel.height + 26)), EXPANDED_MIN.height, EXPANDED_MAX.height);

  const half = petSize / 2;
  const opening = input.panelOpen && !onboarding;
  const ref = referencePoint(input, readings, sf, opening);
  const wa = readings.monitor?.workArea;
  if (opening && wa) {
    // The window grows from the pet towards the panel's side only as far as the work area goes.
    const room = input.panelSide === 'left' ? ref.x - wa.position.x : wa.position.x + wa.size.width - ref.x;
    W = Math.min(W, Math.max(EXPANDED_MIN.width, Math.floor(room / sf + half + m)));
    H = Math.min(H, Math.max(EXPANDED_MIN.height, Math.floor(wa.size.height / sf)));
  }
  let targetX: number;
  if (onboarding) targetX = W / 2;
  else if (input.panelSide === 'right') targetX = half + m;
  else targetX = W - half - m;
  targetX = clamp(targetX, half + m, W - half - m);

  const y = clamp(ref.localY, half + m, H - half - m);
  const size = { width: toPhysical(W, sf), height: toPhysical(H, sf) };
  const wanted = { x: Math.round(ref.x - targetX * sf), y: Math.round(ref.y - y * sf) };
  // Onboarding and the panel both keep the window on the work area; with the panel the pet
  // keeps its screen point where the window had to move (vertically, as a rule).
  const position = clampIntoWorkArea(wanted, size, readings.monitor);
  const petLocal = opening
    ? { x: clamp(targetX - (position.x - wanted.x) / sf, half + m, W - half - m), y: clamp(y - (position.y - wanted.y) / sf, half + m, H - half - m) }
    : { x: targetX, y };
  return {
    minSize: { width: toPhysical(EXPANDED_MIN.width, sf), height: toPhysical(EXPANDED_MIN.height, sf) },
    size,
    position,
    petLocal,
  };
}

// The pet's screen point the expanded window is laid out around, with its window-local y: the
// anchor taken at the double-click while the panel opens, else the pet where it is now.
function referencePoint(input: ExpandedInput, readings: WindowReadings, sf: number, opening: boolean): Point & { localY: number } {
  if (opening && input.anchor) return { x: input.anchor.globalX, y: input.anchor.globalY, localY: input.anchor.localY };
  const c = currentCenter(readings, sf);
  return { x: readings.outerPosition.x + c.x * sf, y: readings.outerPosition.y + c.y * sf, localY: c.y };
}

export interface PanelSideInput {
  panelWidth: number;
  // Pet rectangle edges in window coordinates.
  petLeft: number;
  petRight: number;
}

// Inside the shell: room on the screen's work area on either side of the pet.
export function choosePanelSideOnScreen(
  input: PanelSideInput,
  outer: Point,
  scaleFactor: number,
  monitor: Monitor | null,
): PanelSide {
  const sf = scaleFactor > 0 && Number.isFinite(scaleFactor) ? scaleFactor : 1;
  const needed = clampPanelSize({ width: input.panelWidth, height: 520 }).width * sf + 16 * sf;
  const petRightOnScreen = outer.x + input.petRight * sf;
  const petLeftOnScreen = outer.x + input.petLeft * sf;
  const wa = monitor?.workArea;
  const roomRight = wa ? wa.position.x + wa.size.width - petRightOnScreen : Number.POSITIVE_INFINITY;
  const roomLeft = petLeftOnScreen - (wa ? wa.position.x : 0);
  const rightFits = roomRight >= needed;
  const leftFits = roomLeft >= needed;
  if (rightFits && !leftFits) return 'right';
  if (leftFits && !rightFits) return 'left';
  return roomRight >= roomLeft ? 'right' : 'left';
}

// Without the shell: room inside the page.
export function choosePanelSideInPage(input: PanelSideInput, pageWidth: number): PanelSide {
  const roomRight = pageWidth - input.petRight;
  const roomLeft = input.petLeft;
  return roomRight >= input.panelWidth + 16 || roomRight >= roomLeft ? 'right' : 'left';
}

interface PlanOps {
  setMinSize(size: Size): Promise<void>;
  setSize(size: Size): Promise<void>;
  setPosition(p: Point): Promise<void>;
}

// Minimum size first, then size, then position.
export async function applyWindowPlan(ops: PlanOps, plan: WindowPlan): Promise<void> {
  await ops.setMinSize(plan.minSize);
  await ops.setSize(plan.size);
  await ops.setPosition(plan.position);
}
