import { act, useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SETTLE_MS, useScrollToEnd } from './scrollToEnd';
import { newTestRoot } from '../../testing/render';

function List({ count, covered = false }: { count: number; covered?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  useScrollToEnd(ref, [count], covered);
  return <div ref={ref} data-testid="list" />;
}

// A ResizeObserver the test calls by hand: `resized()` tells every observer that a box changed.
function fakeResizeObserver() {
  const callbacks: Array<() => void> = [];
  class Fake {
    constructor(cb: () => void) {
      callbacks.push(cb);
    }
    observe() {}
    disconnect() {}
  }
  vi.stubGlobal('ResizeObserver', Fake);
  return () => act(() => callbacks.forEach((cb) => cb()));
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

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('useScrollToEnd', () => {
  it('follows an end that moves after the scroll, until the person scrolls', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'setTimeout', 'clearTimeout'] });
    const view = newTestRoot();
    const content = { height: 600 };
    await act(async () => view.root.render(<List count={6} />));
    const top = fakeScroller(view.container.querySelector('[data-testid="list"]') as HTMLElement, content);
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(400);
    // The newest cards take their real height once on screen: the end moves down.
    content.height = 760;
    await act(async () => vi.advanceTimersByTimeAsync(100));
    expect(top()).toBe(560);

    // A new message: the person scrolls up meanwhile, and the list stays where they left it.
    await act(async () => view.root.render(<List count={7} />));
    content.height = 900;
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(700);
    const list = view.container.querySelector('[data-testid="list"]') as HTMLElement;
    list.dispatchEvent(new WheelEvent('wheel', { deltaY: -120 }));
    list.scrollTop = 300;
    content.height = 1000;
    await act(async () => vi.advanceTimersByTimeAsync(SETTLE_MS));
    expect(top()).toBe(300);
    view.remove();
  });

  it('follows an end that moves long after the change, and goes back to the end when a view over it closes', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'setTimeout', 'clearTimeout'] });
    const resized = fakeResizeObserver();
    const view = newTestRoot();
    const content = { height: 600 };
    await act(async () => view.root.render(<List count={6} />));
    const top = fakeScroller(view.container.querySelector('[data-testid="list"]') as HTMLElement, content);
    await act(async () => vi.advanceTimersByTimeAsync(SETTLE_MS * 3));
    expect(top()).toBe(400);
    // The newest card is laid out at its real height only now.
    content.height = 900;
    resized();
    expect(top()).toBe(700);

    // Covered by a view, the list grows (the panel was resized meanwhile, say); closing it shows the end.
    await act(async () => view.root.render(<List count={6} covered />));
    content.height = 1000;
    await act(async () => view.root.render(<List count={6} />));
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(800);

    // Scrolled up by the person: neither a late layout nor a closing view moves the list.
    const list = view.container.querySelector('[data-testid="list"]') as HTMLElement;
    list.dispatchEvent(new WheelEvent('wheel', { deltaY: -120 }));
    list.scrollTop = 250;
    list.dispatchEvent(new Event('scroll'));
    content.height = 1100;
    resized();
    await act(async () => view.root.render(<List count={6} covered />));
    await act(async () => view.root.render(<List count={6} />));
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(top()).toBe(250);
    // Back at the end by their own hand, it follows again.
    list.scrollTop = 900;
    list.dispatchEvent(new Event('scroll'));
    content.height = 1300;
    resized();
    expect(top()).toBe(1100);
    view.remove();
  });
});
