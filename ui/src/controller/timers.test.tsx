import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { usePeriodics } from './timers';
import { newTestRoot, type TestRoot } from '../testing/render';

let view: TestRoot;

beforeEach(() => {
  vi.useFakeTimers();
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('usePeriodics', () => {
  it('restarts only the entry that changed, calls the newest work and leaves no timer after unmount', () => {
    const calls: string[] = [];
    function Timers({ aOn, bMs, tag }: { aOn: boolean; bMs: number; tag: string }) {
      usePeriodics([
        { active: aOn, periodMs: 1_000, immediate: false, fn: () => calls.push(`a${tag}`) },
        { active: true, periodMs: bMs, immediate: true, fn: () => calls.push(`b${tag}`) },
      ]);
      return null;
    }
    const show = (aOn: boolean, bMs: number, tag = '') => act(() => view.root.render(<Timers aOn={aOn} bMs={bMs} tag={tag} />));

    show(true, 1_500);
    expect(calls).toEqual(['b']);
    advance(1_500);
    expect(calls).toEqual(['b', 'a', 'b']);

    // b's new period starts b over (at once, as it is immediate); a keeps its beat.
    show(true, 2_000);
    expect(calls).toEqual(['b', 'a', 'b', 'b']);
    advance(500);
    expect(calls.at(-1)).toBe('a');

    // New work alone restarts nothing; a turned off stops, b goes on.
    show(true, 2_000, '2');
    expect(calls).toHaveLength(5);
    show(false, 2_000, '2');
    advance(4_000);
    expect(calls.slice(5)).toEqual(['b2', 'b2']);

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
