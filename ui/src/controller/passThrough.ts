// Mouse pass-through: the window takes the mouse only over the pet and the quick-chat field.
import type { Rect } from './bubble';
import type { Point, WindowRect } from '../types/window';
import { PASS_THROUGH_MAX_POLL_MS, PASS_THROUGH_POLL_MS } from './constants';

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

// The pet grown by max(4, 8 x character scale) px and the quick chat grown by 4 px.
function hitRects(areas: HitAreas): Rect[] {
  const rects: Rect[] = [];
  if (areas.pet) rects.push(grown(areas.pet, Math.max(4, 8 * areas.characterScale)));
  if (areas.quickChat) rects.push(grown(areas.quickChat, 4));
  return rects;
}

export function cursorOverPet(p: Point, areas: HitAreas): boolean {
  return hitRects(areas).some((r) => inside(p, r));
}

// The same areas in window pixels, each rounded outwards: where the window takes the mouse
// even while it lets it through elsewhere, so a press on arrival is not lost to the poll.
export function keptRects(areas: HitAreas, scaleFactor: number): WindowRect[] {
  const sf = scaleFactor > 0 && Number.isFinite(scaleFactor) ? scaleFactor : 1;
  return hitRects(areas).map((r) => {
    const x = Math.floor(r.left * sf);
    const y = Math.floor(r.top * sf);
    return { x, y, width: Math.max(1, Math.ceil(r.right * sf) - x), height: Math.max(1, Math.ceil(r.bottom * sf) - y) };
  });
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

// The fastest a pointer is taken to travel, in CSS pixels per millisecond.
const POINTER_SPEED_PX_PER_MS = 2;

// When to read the cursor again: at once-a-frame pace while it is over the window, and the
// later the farther it is from the window (it cannot reach the pet sooner), up to a ceiling.
export function nextPollDelay(p: Point, viewport: { width: number; height: number }): number {
  const dx = Math.max(0, -p.x, p.x - viewport.width);
  const dy = Math.max(0, -p.y, p.y - viewport.height);
  const away = Math.hypot(dx, dy);
  if (!Number.isFinite(away)) return PASS_THROUGH_POLL_MS;
  return Math.round(Math.min(PASS_THROUGH_MAX_POLL_MS, Math.max(PASS_THROUGH_POLL_MS, away / POINTER_SPEED_PX_PER_MS)));
}
