import { describe, expect, it } from 'vitest';
import { bubbleDismissMs, bubbleHideMs, correctBubble, layoutBubble, normalizeBubbleText, type BubbleLayoutInput } from './bubble';

describe('bubble text', () => {
  it.each([
    ['line ends and trailing blanks', 'one  \r\ntwo\t\r\n', 'one\ntwo'],
    ['three or more line ends become two', 'a\n\n\n\nb', 'a\n\nb'],
    ['runs of blanks and tabs become one blank', 'a  \t b\t\tc', 'a b c'],
    ['a single tab stays', 'a\tb', 'a\tb'],
    ['surrounding blanks', '  \n hi \n ', 'hi'],
  ])('%s', (_label, given, expected) => {
    expect(normalizeBubbleText(given)).toBe(expected);
  });
});

describe('bubble timing', () => {
  const chars = (n: number) => 'x'.repeat(n);
  it.each<{ label: string; text: string; ms: number; panelOpen: boolean; hide: number | null }>([
    { label: '400 characters, panel closed', text: chars(400), ms: 4_200, panelOpen: false, hide: 22_400 },
    { label: '400 characters, panel open', text: chars(400), ms: 4_200, panelOpen: true, hide: 15_200 },
    { label: 'short text keeps the asked time', text: 'hello', ms: 5_200, panelOpen: false, hide: 5_200 },
    { label: 'capped at 30 s', text: chars(1_000), ms: 4_200, panelOpen: false, hide: 30_000 },
    { label: 'a long asked time is capped too', text: 'hi', ms: 90_000, panelOpen: true, hide: 30_000 },
    { label: 'zero means no hide timer', text: 'listening', ms: 0, panelOpen: false, hide: null },
    { label: 'characters, not code units', text: '😀'.repeat(100), ms: 1, panelOpen: false, hide: 5_600 },
  ])('$label', ({ text, ms, panelOpen, hide }) => {
    expect(bubbleHideMs(text, ms, panelOpen)).toBe(hide);
  });

  it('dismisses after 6.8 s, or 8.6 s while sending or listening', () => {
    expect(bubbleDismissMs(false, false)).toBe(6_800);
    expect(bubbleDismissMs(true, false)).toBe(8_600);
    expect(bubbleDismissMs(false, true)).toBe(8_600);
  });
});

describe('bubble placement', () => {
  const base = (over: Partial<BubbleLayoutInput>): BubbleLayoutInput => ({
    panelOpen: false,
    windowWidth: 800,
    windowHeight: 700,
    pet: { top: 300, left: 300, right: 488, bottom: 488 },
    panel: null,
    quickChatTop: 640,
    measured: { width: 200, height: 60 },
    ...over,
  });

  it('goes above when it fits there', () => {
    const l = layoutBubble(base({}));
    // height = max(82, 60); above = 300 - 82 - 14
    expect(l).toMatchObject({ placement: 'above', top: 204, overflow: false, centerX: 394 });
  });

  it('goes below when only below fits', () => {
    const l = layoutBubble(base({ pet: { top: 80, left: 300, right: 488, bottom: 268 } }));
    expect(l).toMatchObject({ placement: 'below', top: 282, overflow: false });
  });

  it('takes the roomier side and flags the overflow when neither fits', () => {
    // Compact window: 212 x 360, pet at the top, quick chat right under it.
    const l = layoutBubble(
      base({ windowWidth: 212, windowHeight: 360, pet: { top: 60, left: 12, right: 200, bottom: 248 }, quickChatTop: 282, measured: null }),
    );
    expect(l.overflow).toBe(true);
    expect(l.placement).toBe('below');
    // Bottom bound 274, default height 88: clamped to 186.
    expect(l.top).toBe(186);
  });

  it('keeps clear of the panel on the right and centres within the bounds', () => {
    const l = layoutBubble(
      base({ panelOpen: true, windowWidth: 694, pet: { top: 280, left: 2, right: 190, bottom: 468 }, panel: { top: 38, left: 202, right: 662, bottom: 558 } }),
    );
    expect(l.frame.left).toBe(22);
    expect(l.frame.right).toBe(192);
    // d = 170, f = 168, p = 170; fitted width 170 leaves a single centre, 22 + 85.
    expect(l.centerX).toBe(107);
    expect(l.maxWidth).toBe(170);
  });

  it('keeps clear of a panel on the left', () => {
    const l = layoutBubble(
      base({ panelOpen: true, pet: { top: 280, left: 600, right: 788, bottom: 468 }, panel: { top: 0, left: 10, right: 580, bottom: 600 } }),
    );
    expect(l.frame.left).toBe(590);
  });

  describe('below the pet, clear of the status label', () => {
    // The open panel with the pet parked at the top of the window: only below fits.
    const pet = { top: 40, left: 2, right: 190, bottom: 228 };
    const panelAtTop = (statusLabel: BubbleLayoutInput['statusLabel'], height = 160) =>
      base({ panelOpen: true, windowWidth: 694, pet, statusLabel, panel: { top: 38, left: 202, right: 662, bottom: 558 }, measured: { width: 170, height } });
    it.each([
      { label: 'no label: the gap from the pet', statusLabel: null, top: 236 },
      { label: 'a label under the pet: the gap from its bottom', statusLabel: { top: 230, left: 60, right: 130, bottom: 246 }, top: 254 },
      { label: 'a label inside the pet box changes nothing', statusLabel: { top: 200, left: 60, right: 130, bottom: 220 }, top: 236 },
    ])('$label', ({ statusLabel, top }) => {
      const l = layoutBubble(panelAtTop(statusLabel));
      expect(l).toMatchObject({ placement: 'below', top, overflow: false });
      expect(l.frame.belowTop).toBe(top);
      if (statusLabel) expect(l.top).toBeGreaterThanOrEqual(statusLabel.bottom);
    });

    it('a correction that moves the bubble below lands under the label too', () => {
      const statusLabel = { top: 230, left: 60, right: 130, bottom: 246 };
      const l = layoutBubble(panelAtTop(statusLabel));
      // Rendered taller than measured and pushed over the top margin.
      const moved = correctBubble({ top: 20, centerX: 107, placement: 'above' }, { top: 20, bottom: 180, left: 22, right: 192 }, pet, l.frame);
      expect(moved).toEqual({ top: 254, centerX: 107, placement: 'below' });
    });

    it('weighs the room below from the label when neither side fits', () => {
      // 100 px of room under the pet, 90 over it, but the label takes 24 of the 100.
      const l = layoutBubble(
        base({ windowWidth: 300, windowHeight: 400, pet: { top: 140, left: 50, right: 240, bottom: 290 }, statusLabel: { top: 292, left: 100, right: 190, bottom: 314 }, quickChatTop: 398, measured: { width: 200, height: 120 } }),
      );
      expect(l.overflow).toBe(true);
      expect(l.placement).toBe('above');
    });
  });

  it('corrects a rendered bubble back inside the frame and ignores sub-pixel moves', () => {
    const frame = { topMargin: 50, gap: 14, left: 10, right: 790, bottomBound: 632, belowTop: 502 };
    const pet = { top: 300, left: 300, right: 488, bottom: 488 };
    // Top above the margin with room below: moves below the pet.
    expect(correctBubble({ top: 40, centerX: 394, placement: 'above' }, { top: 40, bottom: 140, left: 294, right: 494 }, pet, frame)).toEqual({
      top: 502,
      centerX: 394,
      placement: 'below',
    });
    // Past the bottom with no room above either: up by the overshoot.
    const tall = { top: 50, bottom: 660, left: 294, right: 494 };
    expect(correctBubble({ top: 50, centerX: 394, placement: 'below' }, tall, pet, frame)).toEqual({ top: 22, centerX: 394, placement: 'below' });
    // Out on the right: shifted back.
    expect(correctBubble({ top: 100, centerX: 750, placement: 'above' }, { top: 100, bottom: 160, left: 650, right: 850 }, pet, frame)).toEqual({
      top: 100,
      centerX: 690,
      placement: 'above',
    });
    expect(correctBubble({ top: 100, centerX: 400, placement: 'above' }, { top: 100, bottom: 160, left: 300, right: 790.3 }, pet, frame)).toBeNull();
  });
});
