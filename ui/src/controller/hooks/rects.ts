// Element boxes as the controller's layout reads them.
import type { Rect } from '../bubble';

// Null for a missing element or one with no box.
export function rectOf(el: Element | null): Rect | null {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return null;
  return { top: r.top, left: r.left, right: r.right, bottom: r.bottom };
}
