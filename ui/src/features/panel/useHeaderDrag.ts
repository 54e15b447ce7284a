// The panel's header moves the window: a press on it, off its controls, asks the window manager
// for a move once the hand has gone past the drag threshold with the button held. A click asks
// for none: a move asked for after the release would never end, the window manager holding the
// keyboard and the pointer meanwhile.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import { windowOps } from '../../bridge/window';
import { pastDragThreshold } from '../../types/window';

const NO_DRAG = 'button, input, textarea, select, a, label';

export function useHeaderDrag(inShell: boolean) {
  const release = useRef<(() => void) | null>(null);
  useEffect(() => () => release.current?.(), []);

  return (e: ReactPointerEvent<HTMLElement>) => {
    if (!inShell || e.button !== 0) return;
    if ((e.target as Element).closest(NO_DRAG)) return;
    release.current?.();
    const { pointerId, screenX, screenY } = e;
    function end() {
      release.current = null;
      window.removeEventListener('pointermove', move, true);
      window.removeEventListener('pointerup', up, true);
      window.removeEventListener('pointercancel', up, true);
    }
    function move(ev: PointerEvent) {
      if (ev.pointerId !== pointerId) return;
      // The button was let go where the page did not see it.
      if (ev.pointerType === 'mouse' && ev.buttons === 0) {
        end();
        return;
      }
      if (!pastDragThreshold(ev.screenX - screenX, ev.screenY - screenY)) return;
      end();
      windowOps.startDragging().catch((error) => console.error('Failed to start dragging panel window', error));
    }
    function up(ev: PointerEvent) {
      if (ev.pointerId === pointerId) end();
    }
    window.addEventListener('pointermove', move, true);
    window.addEventListener('pointerup', up, true);
    window.addEventListener('pointercancel', up, true);
    release.current = end;
  };
}
