// The size the panel's resize corner asks for. The pointer is read in screen coordinates: the
// window moves while the panel grows (on the pet's left it grows to the left), so a point in
// the page would count that move as the hand's.
import type { Point, Size } from '../../types/window';

export interface ResizeStart extends Size {
  // The pointer's screen position when the corner was pressed.
  at: Point;
}

export function resizedPanelSize(start: ResizeStart, pointer: Point, inner: Size): Size {
  const dx = pointer.x - start.at.x;
  const dy = pointer.y - start.at.y;
  return {
    width: Math.min(Math.min(780, Math.max(340, inner.width - 16)), Math.max(340, Math.round(start.width + dx))),
    height: Math.min(Math.min(860, Math.max(360, inner.height - 12)), Math.max(360, Math.round(start.height + dy))),
  };
}
