// Window geometry as the shell reports it (physical pixels) and the page lays it out.

export interface Point {
  x: number;
  y: number;
}

// The global cursor and the window's outer position (physical pixels) with its scale factor.
export interface CursorReading {
  cursor: Point;
  outer: Point;
  scale: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Monitor {
  name?: string | null;
  position: Point;
  size: Size;
  scaleFactor: number;
  workArea: { position: Point; size: Size };
}

// A rectangle in window pixels, from its top left corner.
export interface WindowRect extends Point, Size {}

// A press becomes a drag of the window once the pointer has gone further than this along an axis.
const DRAG_THRESHOLD_PX = 6;

export const pastDragThreshold = (dx: number, dy: number) => Math.abs(dx) > DRAG_THRESHOLD_PX || Math.abs(dy) > DRAG_THRESHOLD_PX;
