// Mouse pass-through: the cursor is read (every 70 ms over the window, less often the farther
// away it is, never while the page is hidden) and the window lets the mouse through unless it is
// over the pet or the quick chat; over the pet it sometimes leaves a spark. While it lets the
// mouse through, the window still takes it over those two, so a press there is never lost.
import { useCallback, useEffect, useRef } from 'react';
import { windowOps } from '../../bridge/window';
import type { Point } from '../../types/window';
import { PASS_THROUGH_POLL_MS } from '../constants';
import { cursorInWindow, cursorOverPet, holdsMouse, keptRects, nextPollDelay } from '../passThrough';
import { sparkAdded, sparkGone } from '../appState';
import { pointerNear } from '../attention';
import { makeSpark, SPARK_CHANCE, SPARK_MIN_GAP_MS } from '../sparks';
import { rectOf } from './rects';
import { useDocumentVisible } from './useDocumentVisible';
import type { SetIgnore } from './useCursorIgnore';
import type { ControllerCore } from './useControllerCore';

export function usePassThrough(core: ControllerCore, setIgnore: SetIgnore): void {
  const { inShell, api, layout, refs, timeouts, store } = core;
  const { drag, petSlot, quickChat } = refs;
  const lastSparkAt = useRef(0);
  const visible = useDocumentVisible();

  const maybeSpark = useCallback(
    (p: Point) => {
      const now = Date.now();
      if (now - lastSparkAt.current < SPARK_MIN_GAP_MS || Math.random() >= SPARK_CHANCE) return;
      lastSparkAt.current = now;
      const spark = makeSpark(p.x, p.y);
      store.set(sparkAdded(spark));
      timeouts.later(() => store.set(sparkGone(spark.id)), spark.lifeMs);
    },
    [timeouts, store],
  );

  useEffect(() => {
    if (!inShell || !visible) return undefined;
    let stopped = false;
    let timer: number | undefined;
    const held = () => {
      const s = api.state();
      return holdsMouse({ panelOpen: s.panelOpen, onboarding: s.onboarding, loading: s.loading, pointerHeld: drag.current !== null });
    };
    const run = async () => {
      let delay = PASS_THROUGH_POLL_MS;
      try {
        if (held()) {
          store.set({ pointerNear: false });
          await setIgnore(false);
        } else {
          const [cursor, outer, sf] = await Promise.all([windowOps.cursorPosition(), windowOps.outerPosition(), windowOps.scaleFactor()]);
          const p = cursorInWindow(cursor, outer, sf);
          const viewport = { width: window.innerWidth, height: window.innerHeight };
          delay = nextPollDelay(p, viewport);
          store.set({ pointerNear: pointerNear(p, viewport) });
          const areas = { pet: rectOf(petSlot.current), quickChat: rectOf(quickChat.current), characterScale: layout().characterScale };
          const over = cursorOverPet(p, areas);
          // The pointer may have gone down on the pet while the readings were on their way.
          await setIgnore(held() ? false : !over, keptRects(areas, sf));
          const s = api.state();
          if (over && !s.loading && !s.onboarding) maybeSpark(p);
        }
      } catch (error) {
        console.error('Failed to poll cursor pass-through', error);
      }
      if (!stopped) timer = window.setTimeout(run, delay);
    };
    void run();
    return () => {
      stopped = true;
      window.clearTimeout(timer);
      void setIgnore(false);
    };
  }, [inShell, visible, maybeSpark, setIgnore, api, layout, drag, petSlot, quickChat, store]);
}
