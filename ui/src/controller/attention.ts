// Whether someone attends to the pet: while nobody does, the low-power pet rests
// (styles/animationClock). The pointer over the window or near it, the keyboard focus in it,
// a bubble or notice that answers the person, speech audio, a voice turn, a message on its way,
// a performance the person asked for, an open mini-game, a drag.
//
// What the pet does by itself is no attention: its own lines show over the still pet, and its
// own moves and performances take their still form while it rests (only the line shows).
import type { Point } from '../types/window';
import type { AppState } from './appState';
import type { BubbleSource, PerformanceSource } from './contracts';

export type { BubbleSource, PerformanceSource };

// How near the window the pointer counts as attention, in CSS pixels.
export const ATTENTION_NEAR_PX = 48;

// The pointer's distance from the window's rectangle, as the shell's pointer watch measures it.
export function pointerNear(p: Point, viewport: { width: number; height: number }): boolean {
  const dx = Math.max(0, -p.x, p.x - viewport.width);
  const dy = Math.max(0, -p.y, p.y - viewport.height);
  return Math.hypot(dx, dy) <= ATTENTION_NEAR_PX;
}

// What counts as attention while it shows.
export const BUBBLE_ATTENDS: Readonly<Record<BubbleSource, boolean>> = {
  answer: true,
  idleLine: false,
  remark: false,
  randomAction: false,
  challengeOffer: false,
  napNotice: false,
  proactive: false,
};

export const PERFORMANCE_ATTENDS: Readonly<Record<PerformanceSource, boolean>> = {
  asked: true,
  own: false,
};

// What the page sees of attention besides its state.
export interface AttentionSeen {
  pointerOver: boolean;
  focused: boolean;
  dragging: boolean;
  // Speech audio playing (the speaking face alone is none).
  speaking: boolean;
  voiceTurn: boolean;
}

export function attends(s: AppState, seen: AttentionSeen): boolean {
  return (
    s.pointerNear ||
    (s.bubble !== null && BUBBLE_ATTENDS[s.bubble.source]) ||
    s.onboardingNotice !== null ||
    s.sending ||
    s.listening ||
    (s.performanceKind !== null && PERFORMANCE_ATTENDS[s.performanceSource]) ||
    s.miniGameOpen ||
    Object.values(seen).some(Boolean)
  );
}

// The pet's own body motion (a random move, a performance of its own), which stays still while
// it rests; null when none runs.
export function ownMotion(s: Pick<AppState, 'performanceKind' | 'performanceSource' | 'moveKind'>): string | null {
  if (s.performanceKind !== null) return PERFORMANCE_ATTENDS[s.performanceSource] ? null : s.performanceKind;
  return s.moveKind;
}
