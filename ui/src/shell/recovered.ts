// What the shell hands a page it loaded in place of one whose renderer was lost: the lost page's
// window as that page last told it (windowOps.setPageView). The shell injects it as the read-only
// `window.__KIVORO_SHELL__.recovered`; null on a page's first load, in a browser or the tests.
import type { Point } from '../types/window';

export type RecoveredSide = 'left' | 'right';

export interface RecoveredView {
  panelOpen: boolean;
  panelSide: RecoveredSide;
  // The pet's centre on the screen when the page was lost, physical pixels.
  petScreenPoint: Point;
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function shellRecovered(): RecoveredView | null {
  if (typeof window === 'undefined') return null;
  const shell = (window as { __KIVORO_SHELL__?: { recovered?: unknown } }).__KIVORO_SHELL__;
  const view = shell?.recovered as Partial<RecoveredView> | null | undefined;
  if (!view || typeof view !== 'object' || !view.petScreenPoint) return null;
  const { x, y } = view.petScreenPoint;
  if (!finite(x) || !finite(y)) return null;
  return { panelOpen: view.panelOpen === true, panelSide: view.panelSide === 'left' ? 'left' : 'right', petScreenPoint: { x, y } };
}

// The pet's centre in a window at `outer` (physical) with scale `sf`, in window coordinates.
export function recoveredPetCenter(view: RecoveredView | null, outer: Point, sf: number): Point | null {
  if (!view) return null;
  const scale = finite(sf) && sf > 0 ? sf : 1;
  return { x: (view.petScreenPoint.x - outer.x) / scale, y: (view.petScreenPoint.y - outer.y) / scale };
}
