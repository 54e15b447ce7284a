// The pointer on the pet: a press past 6 px drags the window, a click is a tap 230 ms later
// unless a double-click opens the panel first. A drag ends with the window kept on the work
// area, then stored.
import { useCallback, useEffect, useRef, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { windowOps } from '../../bridge/window';
import { shell, WINDOW_MOVED } from '../../shell/shell';
import { pastDragThreshold } from '../../types/window';
import { TAP_DELAY_MS } from '../constants';
import type { SetIgnore } from './useCursorIgnore';
import type { ControllerCore } from './useControllerCore';
import type { WindowMode } from './useWindowMode';

type PetPointerEvent = ReactPointerEvent<HTMLButtonElement>;

export interface PetGestures {
  onPointerDown(e: PetPointerEvent): void;
  onPointerMove(e: PetPointerEvent): void;
  onPointerUp(e: PetPointerEvent): void;
  onPointerCancel(e: PetPointerEvent): void;
  onClick(): void;
  onDoubleClick(e: ReactMouseEvent): void;
}

const clearSelection = () => {
  try {
    window.getSelection()?.removeAllRanges();
  } catch {
    // No selection to clear.
  }
};

export function usePetGestures(core: ControllerCore, setIgnore: SetIgnore, mode: WindowMode): PetGestures {
  const { api, inShell, ports, refs, timeouts, saveWindowState } = core;
  const { drag, tapTimer } = refs;
  const suppressClick = useRef(false);

  const finishMove = useCallback(
    (distance: number) => {
      suppressClick.current = true;
      if (!api.state().onboarding) {
        api.markInteraction();
        ports.reactions.onDrag(api, distance);
      }
      void setIgnore(false);
      void mode.keepOnScreen().finally(saveWindowState);
    },
    [api, ports, saveWindowState, setIgnore, mode],
  );

  // A window manager's move may swallow the pointer-up: the shell's word that the window
  // stopped moving ends the drag as well.
  useEffect(() => {
    const s = shell();
    if (!s) return undefined;
    let active = true;
    let unlisten: (() => void) | null = null;
    s.listen(WINDOW_MOVED, () => {
      const d = drag.current;
      if (!active || !d || !d.draggingStarted) return;
      drag.current = null;
      clearSelection();
      Promise.all([windowOps.cursorPosition(), windowOps.scaleFactor()])
        .then(([cursor, sf]) => Math.round(Math.hypot(cursor.x / sf - d.startX, cursor.y / sf - d.startY)))
        .catch(() => 0)
        .then((distance) => active && finishMove(distance));
    }).then(
      (off) => {
        if (active) unlisten = off;
        else off();
      },
      (error) => console.error('Failed to bind window moved listener', error),
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [drag, finishMove]);

  const endPointer = (e: PetPointerEvent, cancelled: boolean) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    e.preventDefault();
    clearSelection();
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
    drag.current = null;
    if (cancelled || !d.moved) {
      void setIgnore(false);
      return;
    }
    finishMove(Math.round(Math.hypot(e.screenX - d.startX, e.screenY - d.startY)));
  };

  return {
    onPointerDown(e) {
      e.preventDefault();
      clearSelection();
      try {
        e.currentTarget.setPointerCapture(e.pointerId);
      } catch {
        // Capture is optional.
      }
      suppressClick.current = false;
      drag.current = { pointerId: e.pointerId, startX: e.screenX, startY: e.screenY, moved: false, draggingStarted: false };
      void setIgnore(false);
    },
    onPointerMove(e) {
      const d = drag.current;
      if (!d || d.pointerId !== e.pointerId) return;
      // The button went up where the page did not see it (a compositor that moved the window
      // keeps the release): this move ends the press.
      if (e.pointerType === 'mouse' && e.buttons === 0) {
        endPointer(e, false);
        return;
      }
      if (!pastDragThreshold(e.screenX - d.startX, e.screenY - d.startY)) return;
      d.moved = true;
      if (inShell && !d.draggingStarted) {
        d.draggingStarted = true;
        windowOps.startDragging().catch((error) => console.error('Failed to start dragging window', error));
      }
    },
    onPointerUp: (e) => endPointer(e, false),
    onPointerCancel: (e) => endPointer(e, true),
    onClick() {
      if (suppressClick.current) {
        suppressClick.current = false;
        return;
      }
      if (api.state().onboarding) return;
      api.markInteraction();
      timeouts.cancel(tapTimer.current);
      tapTimer.current = timeouts.later(() => {
        tapTimer.current = null;
        ports.reactions.onTap(api);
      }, TAP_DELAY_MS);
    },
    onDoubleClick(e) {
      e.preventDefault();
      timeouts.cancel(tapTimer.current);
      tapTimer.current = null;
      if (api.state().onboarding) return;
      api.markInteraction();
      api.playSound('tap');
      void mode.openPanel();
    },
  };
}
