// Where the panel's notice line goes: the first place of the view that leaves the control the
// person just used uncovered.
import type { Rect } from '../../types/rects';

export type NoticePlace = 'top' | 'bottom';
export type PanelView = 'chat' | 'overlay';

// The chat keeps the line above the composer; a view over the panel has its own controls down to
// the bottom, so it starts at the panel's top edge.
export const NOTICE_PLACES: Readonly<Record<PanelView, readonly NoticePlace[]>> = {
  chat: ['bottom', 'top'],
  overlay: ['top', 'bottom'],
};

function overlapArea(a: Rect, b: Rect): number {
  const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// With every place over the control, the one that covers least of it.
export function noticePlace(view: PanelView, boxes: Readonly<Record<NoticePlace, Rect>>, used: Rect | null): NoticePlace {
  const order = NOTICE_PLACES[view];
  if (!used) return order[0];
  const clear = order.find((place) => overlapArea(boxes[place], used) === 0);
  if (clear) return clear;
  return order.reduce((best, place) => (overlapArea(boxes[place], used) < overlapArea(boxes[best], used) ? place : best));
}
