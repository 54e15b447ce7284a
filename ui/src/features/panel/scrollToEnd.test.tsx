import { act, useRef } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SETTLE_MS, useScrollToEnd } from './scrollToEnd';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function List({ count }: { count: number }) {
  const ref = useRef<HTMLDivElement>(null);
  useScrollToEnd(ref, [count]);
  return <div ref={ref} data-testid="list" />;
}

// A list 200 px high whose content is `content.height` px; scrollTo jumps (clamped).
function fakeScroller(el: HTMLElement, content: { height: number }) {
  let top = 0;
  Object.defineProperty(el, 'clientHeight', { get: () => 200 });
  Object.defineProperty(el, 'scrollHeight', { get: () => content.height });
  Object.defineProperty(el, 'scrollTop', { get: () => top, set: (v: number) => (top = v) });
  el.scrollTo = ((o: ScrollToOptions) => {
    top = Math.max(0, Math.min(o.top ?? 0, content.height - 200));
  }) as typeof el.scrollTo;
  return () => top;
}

afterEach(() => vi.useRealTimers());

describe('useScrollToEnd', () => {
  it('follows an end that moves after the scroll, until the person scrolls', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'setTimeout', 'clearTimeout'] });
    const host = document.createElement('div');
    const root = createRoot(host);
    const content = { height: 600 };
    await act(async () => root.render(<List count={6} />));
    const top = fakeScroller(host.querySelector('[data-testid="list"]') as HTMLElement, content);
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(400);
    // The newest cards take their real height once on screen: the end moves down.
    content.height = 760;
    await act(async () => vi.advanceTimersByTimeAsync(100));
    expect(top()).toBe(560);

    // A new message: the person scrolls up meanwhile, and the list stays where they left it.
    await act(async () => root.render(<List count={7} />));
    content.height = 900;
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(700);
    const list = host.querySelector('[data-testid="list"]') as HTMLElement;
    list.dispatchEvent(new Event('wheel'));
    list.scrollTop = 300;
    content.height = 1000;
    await act(async () => vi.advanceTimersByTimeAsync(SETTLE_MS));
    expect(top()).toBe(300);
    act(() => root.unmount());
  });
});
