// Mouse pass-through: the window takes the mouse only over the pet and the quick-chat field.
import type { Rect } from './bubble';
import type { Point } from '../types/window';

export interface HitAreas {
  pet: Rect | null;
  quickChat: Rect | null;
  characterScale: number;
}

const grown = (r: Rect, by: number): Rect => ({
  top: r.top - by,
  left: r.left - by,
  right: r.right + by,
  bottom: r.bottom + by,
});

const inside = (p: Point, r: Rect) => p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;

// The cursor in window coordinates from the global cursor and the window's outer position.
export function cursorInWindow(cursor: Point, outer: Point, scaleFactor: number): Point {
  const sf = scaleFactor > 0 && Number.isFinite(scaleFactor) ? scaleFactor : 1;
  return { x: (cursor.x - outer.x) / sf, y: (cursor.y - outer.y) / sf };
}

export function cursorOverPet(p: Point, areas: HitAreas): boolean {
  if (areas.pet && inside(p, grown(areas.pet, Math.max(4, 8 * areas.characterScale)))) return true;
  return areas.quickChat !== null && inside(p, grown(areas.quickChat, 4));
}

export interface PassThroughState {
  panelOpen: boolean;
  onboarding: boolean;
  loading: boolean;
  pointerHeld: boolean;
}

// True when the window must take every mouse event whatever the cursor does.
export function holdsMouse(s: PassThroughState): boolean {
  return s.panelOpen || s.onboarding || s.loading || s.pointerHeld;
}
