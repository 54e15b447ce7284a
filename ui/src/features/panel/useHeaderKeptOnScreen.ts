// In the shell the open panel's header, close button included, is kept on the work area: the
// shell brings the window back after every move, resize and change of screens. The header's
// place in the window is sent whenever the window's size changes; the panel's end lets the
// window go where it is moved again.
import { useEffect, type RefObject } from 'react';
import { isShellPresent } from '../../bridge/core';
import { windowOps } from '../../bridge/window';
import type { WindowRect } from '../../types/window';

export function headerPart(rect: { left: number; top: number; width: number; height: number }, scale: number): WindowRect | null {
  const sf = Number.isFinite(scale) && scale > 0 ? scale : 1;
  const part = {
    x: Math.max(0, Math.round(rect.left * sf)),
    y: Math.max(0, Math.round(rect.top * sf)),
    width: Math.round(rect.width * sf),
    height: Math.round(rect.height * sf),
  };
  return part.width >= 1 && part.height >= 1 ? part : null;
}

export function useHeaderKeptOnScreen(header: RefObject<HTMLElement | null>, inShell: boolean) {
  useEffect(() => {
    if (!inShell) return undefined;
    let live = true;
    const send = () => {
      const el = header.current;
      if (!el) return;
      windowOps
        .scaleFactor()
        .then((sf) => {
          const part = headerPart(el.getBoundingClientRect(), sf);
          if (live && part) return windowOps.keepOnWorkArea([part]);
          return undefined;
        })
        .catch((error) => console.error('Failed to keep the panel on the work area', error));
    };
    send();
    window.addEventListener('resize', send);
    return () => {
      live = false;
      window.removeEventListener('resize', send);
      if (isShellPresent()) windowOps.keepOnWorkArea([]).catch((error) => console.error('Failed to let the panel window go', error));
    };
  }, [header, inShell]);
}
