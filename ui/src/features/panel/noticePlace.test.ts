import { describe, expect, it } from 'vitest';
import type { Rect } from '../../types/rects';
import { noticePlace } from './noticePlace';

// A 460 x 520 panel: the top edge's place and the place above the composer.
const boxes = {
  top: { top: 6, bottom: 34, left: 16, right: 444 },
  bottom: { top: 440, bottom: 468, left: 16, right: 444 },
};
const at = (top: number, bottom: number, left = 40, right = 300): Rect => ({ top, bottom, left, right });

describe('the notice line keeps clear of the control just used', () => {
  it.each([
    { label: 'nothing used yet, chat', view: 'chat', used: null, place: 'bottom' },
    { label: 'nothing used yet, a view over the panel', view: 'overlay', used: null, place: 'top' },
    { label: 'the composer under the line', view: 'chat', used: at(472, 500), place: 'bottom' },
    { label: "the last message's copy button", view: 'chat', used: at(450, 466, 400, 420), place: 'top' },
    { label: 'the slider just above the row used in Settings', view: 'overlay', used: at(420, 446), place: 'top' },
    { label: "the Settings' Done button at the top", view: 'overlay', used: at(10, 30, 380, 440), place: 'bottom' },
    { label: 'a control touching the place only at its edge', view: 'overlay', used: at(34, 60), place: 'top' },
    { label: "a header button in the chat: the composer's place is clear", view: 'chat', used: at(8, 36, 400, 430), place: 'bottom' },
  ] as const)('$label', ({ view, used, place }) => {
    expect(noticePlace(view, boxes, used)).toBe(place);
  });

  it('over a control as tall as the panel, takes the place that covers least of it', () => {
    const tall = at(0, 520, 16, 444);
    expect(noticePlace('overlay', boxes, tall)).toBe('top');
    expect(noticePlace('chat', { ...boxes, top: { ...boxes.top, right: 100 } }, tall)).toBe('top');
    expect(noticePlace('overlay', { ...boxes, bottom: { ...boxes.bottom, left: 400 } }, tall)).toBe('bottom');
  });
});
