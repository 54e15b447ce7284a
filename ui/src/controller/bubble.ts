// The speech bubble's text rules, timing and placement beside the pet.
import { clamp } from '../types/numbers';
import type { Rect } from '../types/rects';

export const BUBBLE_MAX_MS = 30_000;
export const BUBBLE_DISMISS_MS = 6_800;
export const BUBBLE_DISMISS_BUSY_MS = 8_600;
export const BUBBLE_SMALL_TEXT_CHARS = 170;

export function normalizeBubbleText(text: string): string {
  return text
    .replace(/\r\n/g, '\n')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .replace(/[ \t]{2,}/g, ' ')
    .trim();
}

export const charCount = (text: string) => Array.from(text).length;

// How long a bubble asked for `ms` stays; null when nothing hides it.
export function bubbleHideMs(text: string, ms: number, panelOpen: boolean): number | null {
  if (ms <= 0) return null;
  const perChar = panelOpen ? 38 : 56;
  return clamp(Math.round(charCount(text) * perChar), ms, BUBBLE_MAX_MS);
}

// The independent dismiss timer, restarted by text, listening and sending changes.
export function bubbleDismissMs(listening: boolean, sending: boolean): number {
  return listening || sending ? BUBBLE_DISMISS_BUSY_MS : BUBBLE_DISMISS_MS;
}

export type { Rect };

export interface BubbleLayoutInput {
  panelOpen: boolean;
  windowWidth: number;
  windowHeight: number;
  pet: Rect;
  // The status label under the pet while it shows: a bubble below keeps clear of it.
  statusLabel?: Rect | null;
  panel: Rect | null;
  quickChatTop: number | null;
  measured: { width: number; height: number } | null;
}

export type BubblePlacement = 'above' | 'below';

export interface BubbleFrame {
  topMargin: number;
  gap: number;
  left: number;
  right: number;
  bottomBound: number;
  // Where a bubble below the pet starts.
  belowTop: number;
}

export interface BubbleLayout {
  top: number;
  centerX: number;
  maxWidth: number;
  placement: BubblePlacement;
  overflow: boolean;
  frame: BubbleFrame;
}

interface BubbleMetrics {
  topMargin: number;
  sideMargin: number;
  gap: number;
  defaultHeight: number;
  minHeight: number;
}

const METRICS: Readonly<Record<'panel' | 'compact', BubbleMetrics>> = {
  panel: { topMargin: 48, sideMargin: 22, gap: 8, defaultHeight: 108, minHeight: 96 },
  compact: { topMargin: 50, sideMargin: 10, gap: 14, defaultHeight: 88, minHeight: 82 },
};

// Unlike clamp, the lower bound wins when the bounds cross.
const clampLow = (v: number, min: number, max: number) => Math.max(min, Math.min(v, max));

export function layoutBubble(input: BubbleLayoutInput): BubbleLayout {
  const k = input.panelOpen ? METRICS.panel : METRICS.compact;
  let left = k.sideMargin;
  let right = input.windowWidth - k.sideMargin;
  if (input.panel) {
    if (input.panel.left > input.pet.left) right = Math.min(right, input.panel.left - 10);
    else if (input.panel.right < input.pet.right) left = Math.max(left, input.panel.right + 10);
  }
  const d = Math.max(24, right - left);
  const f = Math.max(24, Math.min(180, d - 2));
  const p = Math.max(f, Math.min(560, d));
  const fitWidth = Math.max(f, Math.min(p, input.measured?.width || p));
  const g = Math.max(k.minHeight, input.measured?.height || k.defaultHeight);

  const bottomBound = input.panelOpen
    ? input.windowHeight - 10
    : input.quickChatTop === null
      ? input.windowHeight - 10
      : Math.max(k.topMargin + 120, input.quickChatTop - 8);

  const belowEdge = Math.max(input.pet.bottom, input.statusLabel?.bottom ?? input.pet.bottom);
  const above = input.pet.top - g - k.gap;
  const below = belowEdge + k.gap;
  const fitsAbove = above >= k.topMargin;
  const fitsBelow = below + g <= bottomBound;
  let placement: BubblePlacement;
  if (fitsAbove) placement = 'above';
  else if (fitsBelow) placement = 'below';
  else placement = bottomBound - belowEdge >= input.pet.top - k.topMargin ? 'below' : 'above';
  const top = clampLow(placement === 'above' ? above : below, k.topMargin, bottomBound - g);

  const petCenter = (input.pet.left + input.pet.right) / 2;
  const centerX = clampLow(petCenter, left + fitWidth / 2, right - fitWidth / 2);
  const maxWidth = Math.min(p, Math.max(f, 2 * Math.min(centerX - left, right - centerX)));

  return {
    top,
    centerX,
    maxWidth,
    placement,
    overflow: !fitsAbove && !fitsBelow,
    frame: { topMargin: k.topMargin, gap: k.gap, left, right, bottomBound, belowTop: below },
  };
}

export interface BubblePosition {
  top: number;
  centerX: number;
  placement: BubblePlacement;
}

// Moves the rendered bubble back inside the frame; null when it moves by less than 0.5 px.
export function correctBubble(
  current: BubblePosition,
  rendered: Rect,
  pet: Rect,
  frame: BubbleFrame,
): BubblePosition | null {
  const height = rendered.bottom - rendered.top;
  let { top, centerX, placement } = current;
  if (rendered.top < frame.topMargin) {
    if (frame.belowTop + height <= frame.bottomBound) {
      top = frame.belowTop;
      placement = 'below';
    } else {
      top += frame.topMargin - rendered.top;
    }
  } else if (rendered.bottom > frame.bottomBound) {
    const aboveTop = pet.top - frame.gap - height;
    if (aboveTop >= frame.topMargin) {
      top = aboveTop;
      placement = 'above';
    } else {
      top -= rendered.bottom - frame.bottomBound;
    }
  }
  if (rendered.left < frame.left) centerX += frame.left - rendered.left;
  else if (rendered.right > frame.right) centerX -= rendered.right - frame.right;
  const moved = Math.max(Math.abs(top - current.top), Math.abs(centerX - current.centerX));
  if (moved < 0.5 && placement === current.placement) return null;
  return { top, centerX, placement };
}

// A new tier follows the line that came with the profile that raised it (a play's line, a chat
// reply) in one bubble; any older bubble gives way to it.
export function tierRiseText<P>(shown: { text: string; profile?: P } | null, raisedBy: P, tierLine: string): string {
  return shown && shown.profile === raisedBy && shown.text !== '' ? `${shown.text}\n\n${tierLine}` : tierLine;
}
