// The speech bubble's life: its dismiss timer, its place beside the pet (kept up to date while
// shown), the window size it lays out in, and its pop sound.
import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { bubblePlaced, sameView, viewportSize } from '../appState';
import { bubbleDismissMs, correctBubble, layoutBubble } from '../bubble';
import type { BubbleView } from '../SpeechBubble';
import { rectOf } from './rects';
import type { ControllerCore } from './useControllerCore';

const BUBBLE_SOUND_GAP_MS = 1_200;
const BUBBLE_PLACE_MS = 120;

export function useBubble(core: ControllerCore): void {
  const { api, refs, timeouts, store } = core;
  const { bubbleEl, hideTimer, petSlot, quickChat, statusLabel } = refs;
  const { bubble, bubbleView, listening, sending, viewport, petCenter, panelOpen } = core.state;
  const lastBubbleSoundAt = useRef(0);
  // The last two places given, newest last: a bubble whose size depends on its place can flip
  // between two places (measured above it fits below, below it fits above); it stays put then.
  const lastViews = useRef<BubbleView[]>([]);
  const placedSerial = useRef<number | null>(null);

  // Dismiss: restarted by every new text and by listening or sending changes.
  useEffect(() => {
    if (!bubble) return undefined;
    const serial = bubble.serial;
    const id = timeouts.later(() => {
      const now = store.getState().bubble;
      if (!now || now.serial !== serial) return;
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      store.set({ bubble: null });
    }, bubbleDismissMs(listening, sending));
    return () => timeouts.cancel(id);
  }, [bubble, listening, sending, timeouts, store, hideTimer]);

  useEffect(() => {
    if (!bubble) store.set({ bubbleView: null });
  }, [bubble, store]);

  const placeBubble = useCallback(() => {
    const el = bubbleEl.current;
    const pet = rectOf(petSlot.current);
    if (!el || !pet) return;
    const s = api.state();
    const panelEl = document.querySelector('[data-kivoro-chat-panel="true"]');
    const measured = el.offsetWidth > 0 || el.offsetHeight > 0 ? { width: el.offsetWidth, height: el.offsetHeight } : null;
    const layout = layoutBubble({
      panelOpen: s.panelOpen,
      windowWidth: window.innerWidth,
      windowHeight: window.innerHeight,
      pet,
      statusLabel: rectOf(statusLabel.current),
      panel: rectOf(panelEl),
      quickChatTop: rectOf(quickChat.current)?.top ?? null,
      measured,
    });
    let position = { top: layout.top, centerX: layout.centerX, placement: layout.placement };
    if (measured) {
      const rendered = {
        top: position.top,
        bottom: position.top + measured.height,
        left: position.centerX - measured.width / 2,
        right: position.centerX + measured.width / 2,
      };
      position = correctBubble(position, rendered, pet, layout.frame) ?? position;
    }
    const view: BubbleView = { ...position, maxWidth: layout.maxWidth, overflow: layout.overflow };
    const views = lastViews.current;
    if (views.length === 2 && sameView(view, views[0]) && !sameView(view, views[1])) return;
    lastViews.current = [...views, view].slice(-2);
    store.set(bubblePlaced(view));
  }, [store, api, bubbleEl, petSlot, quickChat, statusLabel]);

  useLayoutEffect(() => {
    if (!bubble) return;
    if (placedSerial.current !== bubble.serial) {
      placedSerial.current = bubble.serial;
      lastViews.current = [];
    }
    placeBubble();
  }, [bubble, bubbleView, placeBubble, viewport, petCenter, panelOpen]);

  // Re-placed on a short period while shown: the pet and the panel move under it.
  const shown = bubble !== null;
  useEffect(() => {
    if (!shown) return undefined;
    let frame = window.requestAnimationFrame(placeBubble);
    const id = window.setInterval(() => {
      window.cancelAnimationFrame(frame);
      frame = window.requestAnimationFrame(placeBubble);
    }, BUBBLE_PLACE_MS);
    return () => {
      window.cancelAnimationFrame(frame);
      window.clearInterval(id);
    };
  }, [shown, placeBubble]);

  useEffect(() => {
    const onResize = () => store.set({ viewport: viewportSize() });
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [store]);

  // Pop sound: not during onboarding, with the panel open, or while sending or listening.
  const serial = bubble?.serial;
  useEffect(() => {
    if (serial === undefined) return;
    const s = api.state();
    if (s.onboarding || s.panelOpen || s.sending || s.listening) return;
    const now = Date.now();
    if (now - lastBubbleSoundAt.current < BUBBLE_SOUND_GAP_MS) return;
    lastBubbleSoundAt.current = now;
    api.playSound('bubble_pop', 0.66);
  }, [api, serial]);
}
