// Element boxes as the controller's layout reads them.
import type { Rect } from '../bubble';
import type { Box } from '../sparks';

// Null for a missing element or one with no box.
export function rectOf(el: Element | null): Rect | null {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return null;
  return { top: r.top, left: r.left, right: r.right, bottom: r.bottom };
}

export function boxOf(el: Element | null): Box | null {
  const r = rectOf(el);
  return r && { left: r.left, top: r.top, width: r.right - r.left, height: r.bottom - r.top };
}
