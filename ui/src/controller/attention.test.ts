import { describe, expect, it } from 'vitest';
import { initialAppState, type AppState } from './appState';
import { attends, ownMotion, pointerNear, type AttentionSeen, type BubbleSource } from './attention';

const nobody: AttentionSeen = { pointerOver: false, focused: false, dragging: false, speaking: false, voiceTurn: false };
const idle: AppState = { ...initialAppState(), loading: false };

describe('attention', () => {
  it('is none for the idle pet, with the panel open too', () => {
    expect(attends(idle, nobody)).toBe(false);
    expect(attends({ ...idle, panelOpen: true }, nobody)).toBe(false);
  });

  it.each<[string, Partial<AppState>, Partial<AttentionSeen>]>([
    ['the pointer near the window', { pointerNear: true }, {}],
    ['the pointer over it', {}, { pointerOver: true }],
    ['the keyboard focus', {}, { focused: true }],
    ['a bubble that answers the person', { bubble: { text: 'hai', serial: 1, source: 'answer' } }, {}],
    ['a message on its way', { sending: true }, {}],
    ['a voice turn', { listening: true }, { voiceTurn: true }],
    ['speech audio', {}, { speaking: true }],
    ['a performance the person asked for', { performanceKind: 'dance', performanceSource: 'asked' }, {}],
    ['a mini-game', { miniGameOpen: true }, {}],
    ['a drag', {}, { dragging: true }],
  ])('holds for %s', (_, state, seen) => {
    expect(attends({ ...idle, ...state }, { ...nobody, ...seen })).toBe(true);
  });

  // What the pet does by itself, even all at once, lets it rest; one answer among it wakes it.
  const own: [string, Partial<AppState>][] = [
    ...(['idleLine', 'remark', 'randomAction', 'challengeOffer', 'napNotice', 'proactive'] as BubbleSource[]).map(
      (source): [string, Partial<AppState>] => [`its own ${source} bubble`, { bubble: { text: 'hai', serial: 2, source } }],
    ),
    ['the speaking face with no audio', { emotion: 'speaking' }],
    ['a random move', { moveKind: 'zigzag' }],
    ['a performance of its own', { performanceKind: 'spin', performanceSource: 'own' }],
  ];
  it.each(own)('is none for %s', (_, state) => {
    expect(attends({ ...idle, ...state }, nobody)).toBe(false);
  });

  it('lets own bubbles, faces and motions together rest, and still wakes on the person', () => {
    const alone: Partial<AppState> = { bubble: { text: 'hai', serial: 3, source: 'proactive' }, emotion: 'speaking', performanceKind: 'dance', performanceSource: 'own' };
    expect(attends({ ...idle, ...alone }, nobody)).toBe(false);
    expect(attends({ ...idle, ...alone, bubble: { text: 'hai', serial: 4, source: 'answer' } }, nobody)).toBe(true);
    expect(attends({ ...idle, ...alone, performanceSource: 'asked' }, nobody)).toBe(true);
    expect(attends({ ...idle, ...alone }, { ...nobody, speaking: true })).toBe(true);
  });

  it.each<[string, Partial<AppState>, string | null]>([
    ['nothing', {}, null],
    ['a random move', { moveKind: 'bounce' }, 'bounce'],
    ['its own performance over a move', { moveKind: 'bounce', performanceKind: 'spin', performanceSource: 'own' }, 'spin'],
    ['an asked performance, which moves as asked', { moveKind: 'bounce', performanceKind: 'spin', performanceSource: 'asked' }, null],
  ])('holds still at rest: %s', (_, state, still) => {
    expect(ownMotion({ ...idle, ...state })).toBe(still);
  });

  it('counts the pointer within 48 px of the window as near', () => {
    const viewport = { width: 200, height: 300 };
    expect(pointerNear({ x: -48, y: 10 }, viewport)).toBe(true);
    expect(pointerNear({ x: 233, y: 333 }, viewport)).toBe(true);
    expect(pointerNear({ x: 248, y: 348 }, viewport)).toBe(false); // a corner is measured round
    expect(pointerNear({ x: -49, y: 10 }, viewport)).toBe(false);
    expect(pointerNear({ x: 100, y: 349 }, viewport)).toBe(false);
  });
});
