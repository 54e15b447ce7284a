import { describe, expect, it } from 'vitest';
import { initialAppState, type AppState } from './appState';
import { attends, pointerNear, type AttentionSeen } from './attention';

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
    ['a bubble', { bubble: { text: 'hai', serial: 1 } }, {}],
    ['a message on its way', { sending: true }, {}],
    ['a voice turn', { listening: true }, { voiceTurn: true }],
    ['speech', { emotion: 'speaking' }, { speaking: true }],
    ['a performance', { performanceKind: 'dance' }, {}],
    ['a move', { moveKind: 'walk' }, {}],
    ['a mini-game', { miniGameOpen: true }, {}],
    ['a drag', {}, { dragging: true }],
  ])('holds for %s', (_, state, seen) => {
    expect(attends({ ...idle, ...state }, { ...nobody, ...seen })).toBe(true);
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
