// Whether someone attends to the pet: while nobody does, the low-power pet rests
// (styles/animationClock). The pointer over the window or near it, the keyboard focus in it,
// a bubble or notice, speech, a voice turn, a message on its way, a performance or move, an open
// mini-game, a drag.
import type { Point } from '../types/window';
import type { AppState } from './appState';

// How near the window the pointer counts as attention, in CSS pixels.
export const ATTENTION_NEAR_PX = 48;

// The pointer's distance from the window's rectangle, as the shell's pointer watch measures it.
export function pointerNear(p: Point, viewport: { width: number; height: number }): boolean {
  const dx = Math.max(0, -p.x, p.x - viewport.width);
  const dy = Math.max(0, -p.y, p.y - viewport.height);
  return Math.hypot(dx, dy) <= ATTENTION_NEAR_PX;
}

// What the page sees of attention besides its state.
export interface AttentionSeen {
  pointerOver: boolean;
  focused: boolean;
  dragging: boolean;
  speaking: boolean;
  voiceTurn: boolean;
}

export function attends(s: AppState, seen: AttentionSeen): boolean {
  return (
    s.pointerNear ||
    s.bubble !== null ||
    s.onboardingNotice !== null ||
    s.sending ||
    s.listening ||
    s.performanceKind !== null ||
    s.moveKind !== null ||
    s.miniGameOpen ||
    s.emotion === 'speaking' ||
    Object.values(seen).some(Boolean)
  );
}
