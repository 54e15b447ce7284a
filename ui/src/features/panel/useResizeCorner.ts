// The panel's resize corner. The hand is followed through the whole window from the press to the
// release: the window grows and moves under the pointer meanwhile (beside a pet on the right it
// grows to the left), which may take the corner's pointer capture away while the button is still
// held, so the gesture never depends on the capture alone. Its target outlives the release, so the
// panel catches up with the hand as the window grows: the panel is bounded by the window, which
// grows only after the panel.
import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent } from 'react';
import type { Size } from '../../types/window';
import { resizedPanelSize, type ResizeStart } from './panelResize';

interface Gesture extends ResizeStart {
  pointerId: number;
  pointer: { x: number; y: number };
  held: boolean;
}

export function useResizeCorner(panelSize: Size, onPanelSizeChange: (size: Size) => void) {
  const gesture = useRef<Gesture | null>(null);
  const latest = useRef({ panelSize, onPanelSizeChange });
  latest.current = { panelSize, onPanelSizeChange };
  const release = useRef<(() => void) | null>(null);

  const follow = useCallback(() => {
    const g = gesture.current;
    if (!g) return;
    const size = resizedPanelSize(g, g.pointer, { width: window.innerWidth, height: window.innerHeight });
    const now = latest.current.panelSize;
    if (size.width !== now.width || size.height !== now.height) latest.current.onPanelSizeChange(size);
  }, []);

  useEffect(() => {
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('resize', follow);
      release.current?.();
    };
  }, [follow]);

  const onPointerDown = useCallback(
    (e: ReactPointerEvent<HTMLButtonElement>) => {
      e.preventDefault();
      release.current?.();
      try {
        e.currentTarget.setPointerCapture(e.pointerId);
      } catch {
        // Capture is optional.
      }
      const at = { x: e.screenX, y: e.screenY };
      const now = latest.current.panelSize;
      gesture.current = { pointerId: e.pointerId, at, pointer: at, held: true, width: now.width, height: now.height };
      const end = () => {
        const g = gesture.current;
        if (g) g.held = false;
        release.current?.();
        follow();
      };
      const move = (ev: PointerEvent) => {
        const g = gesture.current;
        if (!g?.held || ev.pointerId !== g.pointerId) return;
        g.pointer = { x: ev.screenX, y: ev.screenY };
        // The button was let go where the page did not see it.
        if (ev.pointerType === 'mouse' && ev.buttons === 0) {
          end();
          return;
        }
        // Nothing else under the hand reacts (a text selection in the thread, a hover).
        ev.preventDefault();
        follow();
      };
      const up = (ev: PointerEvent) => {
        const g = gesture.current;
        if (!g?.held || ev.pointerId !== g.pointerId) return;
        g.pointer = { x: ev.screenX, y: ev.screenY };
        end();
      };
      window.addEventListener('pointermove', move, true);
      window.addEventListener('pointerup', up, true);
      window.addEventListener('pointercancel', up, true);
      release.current = () => {
        release.current = null;
        window.removeEventListener('pointermove', move, true);
        window.removeEventListener('pointerup', up, true);
        window.removeEventListener('pointercancel', up, true);
      };
    },
    [follow],
  );

  return { onPointerDown };
}
