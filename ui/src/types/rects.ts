// Element boxes in the page's coordinates.
export interface Rect {
  top: number;
  left: number;
  right: number;
  bottom: number;
}

// Null for a missing element or one with no box.
export function rectOf(el: Element | null): Rect | null {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return null;
  return { top: r.top, left: r.left, right: r.right, bottom: r.bottom };
}
