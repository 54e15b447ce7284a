// Mouse pass-through: while the pointer is near the window the cursor is read (every 70 ms over
// the window, less often the farther away it is) and the window lets the mouse through unless it
// is over the pet or the quick chat; over the pet it sometimes leaves a spark. The shell watches
// for the pointer coming near, so far away (and while the page is hidden) nothing is read. While
// it lets the mouse through, the window still takes it over those two, so a press there is never
// lost, the first one on arrival included; far away, those areas follow the layout (a quick chat
// moved down by a progress bar or the offline badge is taken where it went).
import { useCallback, useEffect, useRef } from 'react';
import { windowOps } from '../../bridge/window';
import { POINTER_NEAR, shell, type ShellEvent } from '../../shell/shell';
import type { Point } from '../../types/window';
import { PASS_THROUGH_MAX_POLL_MS, PASS_THROUGH_POLL_MS } from '../constants';
import { cursorInWindow, cursorOverPet, holdsMouse, keptRects, nextPollDelay } from '../passThrough';
import { sparkAdded, sparkGone } from '../appState';
import { ATTENTION_NEAR_PX, pointerNear } from '../attention';
import { makeSpark, SPARK_CHANCE, SPARK_MIN_GAP_MS } from '../sparks';
import { rectOf } from './rects';
import { useDocumentVisible } from './useDocumentVisible';
import type { SetIgnore } from './useCursorIgnore';
import type { ControllerCore } from './useControllerCore';

// The pet and the quick chat as they lie now.
const areasOf = (pet: Element | null, quickChat: Element | null, characterScale: number) => ({
  pet: rectOf(pet),
  quickChat: rectOf(quickChat),
  characterScale,
});

export function usePassThrough(core: ControllerCore, setIgnore: SetIgnore): void {
  const { inShell, api, layout, refs, timeouts, store } = core;
  const { drag, petSlot, quickChat } = refs;
  const lastSparkAt = useRef(0);
  const visible = useDocumentVisible();
  // Far away: the areas last kept at the window's scale, and the watch's run again (null while
  // not watching).
  const farKeep = useRef<{ keep: string; scale: number } | null>(null);
  const rerun = useRef<(() => void) | null>(null);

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
    let running = false;
    let again = false;
    // Until the shell says otherwise (and where it cannot watch), the pointer may be near.
    let near = true;
    let scale: number | null = null;
    const held = () => {
      const s = api.state();
      return holdsMouse({ panelOpen: s.panelOpen, onboarding: s.onboarding, loading: s.loading, pointerHeld: drag.current !== null });
    };
    const areas = () => areasOf(petSlot.current, quickChat.current, layout().characterScale);
    const run = async () => {
      timer = undefined;
      running = true;
      let delay: number | null = null;
      try {
        if (held()) {
          store.set({ pointerNear: false });
          await setIgnore(false);
          if (near) delay = PASS_THROUGH_POLL_MS;
        } else if (!near) {
          // Far away: the mouse passes but for the pet and the quick chat, as they lie now.
          store.set({ pointerNear: false });
          scale ??= await windowOps.scaleFactor();
          const keep = keptRects(areas(), scale);
          farKeep.current = { keep: JSON.stringify(keep), scale };
          await setIgnore(true, keep);
        } else {
          farKeep.current = null;
          const { cursor, outer, scale: sf } = await windowOps.cursorReading();
          scale = sf;
          const p = cursorInWindow(cursor, outer, sf);
          const viewport = { width: window.innerWidth, height: window.innerHeight };
          delay = nextPollDelay(p, viewport);
          store.set({ pointerNear: pointerNear(p, viewport) });
          const here = areas();
          const over = cursorOverPet(p, here);
          // The pointer may have gone down on the pet while the readings were on their way.
          await setIgnore(held() ? false : !over, keptRects(here, sf));
          const s = api.state();
          if (over && !s.loading && !s.onboarding) maybeSpark(p);
        }
      } catch (error) {
        console.error('Failed to poll cursor pass-through', error);
        delay = PASS_THROUGH_MAX_POLL_MS;
      }
      running = false;
      if (stopped) return;
      if (again) {
        again = false;
        delay = 0;
      }
      if (delay !== null) timer = window.setTimeout(run, delay);
    };
    const kick = () => {
      if (stopped) return;
      if (running) {
        again = true;
        return;
      }
      window.clearTimeout(timer);
      void run();
    };
    // What the window takes far away follows the layout: the mode, the window's size.
    let wasHeld = held();
    const unsubscribe = store.subscribe(() => {
      const now = held();
      if (now === wasHeld) return;
      wasHeld = now;
      kick();
    });
    const onResize = () => kick();
    window.addEventListener('resize', onResize);
    rerun.current = kick;
    let unlisten: (() => void) | null = null;
    const s = shell();
    void (async () => {
      try {
        const off = await s!.listen(POINTER_NEAR, (e: ShellEvent<unknown>) => {
          near = e.payload === true;
          kick();
        });
        if (stopped) off();
        else unlisten = off;
        const now = await windowOps.watchPointer(ATTENTION_NEAR_PX);
        if (typeof now === 'boolean' && !stopped) {
          near = now;
          kick();
        }
      } catch {
        // No watch here: the page reads the pointer itself.
      }
    })();
    void run();
    return () => {
      stopped = true;
      rerun.current = null;
      farKeep.current = null;
      window.clearTimeout(timer);
      unsubscribe();
      window.removeEventListener('resize', onResize);
      unlisten?.();
      void setIgnore(false);
    };
  }, [inShell, visible, maybeSpark, setIgnore, api, layout, drag, petSlot, quickChat, store]);

  // After each drawing: far away, areas that moved are kept where they are now.
  useEffect(() => {
    const far = farKeep.current;
    if (far === null || !rerun.current) return;
    const here = areasOf(petSlot.current, quickChat.current, layout().characterScale);
    if (JSON.stringify(keptRects(here, far.scale)) !== far.keep) rerun.current();
  });
}
