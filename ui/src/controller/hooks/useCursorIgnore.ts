// Whether the window lets the mouse through: switched only on change, and only in the shell.
import { useCallback, useRef } from 'react';
import * as bridge from '../../bridge/core';
import { windowOps } from '../../bridge/window';

export type SetIgnore = (ignore: boolean) => Promise<void>;

export function useCursorIgnore(): SetIgnore {
  const lastIgnore = useRef<boolean | null>(null);
  return useCallback(async (ignore: boolean) => {
    if (!bridge.isShellPresent() || lastIgnore.current === ignore) return;
    try {
      await windowOps.setIgnoreCursorEvents(ignore);
      lastIgnore.current = ignore;
    } catch (error) {
      console.error('Failed to update cursor ignore mode', error);
    }
  }, []);
}
