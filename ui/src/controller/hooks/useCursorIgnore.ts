// Whether the window lets the mouse through: switched only on change, and only in the shell.
import { useCallback, useRef } from 'react';
import * as bridge from '../../bridge/core';
import { windowOps } from '../../bridge/window';
import type { WindowRect } from '../../types/window';

// `keep`, while the mouse passes through: where the window still takes it.
export type SetIgnore = (ignore: boolean, keep?: readonly WindowRect[]) => Promise<void>;

export function useCursorIgnore(): SetIgnore {
  const lastIgnore = useRef<string | null>(null);
  return useCallback(async (ignore: boolean, keep?: readonly WindowRect[]) => {
    const kept = ignore ? (keep ?? []) : [];
    const key = `${ignore}:${JSON.stringify(kept)}`;
    if (!bridge.isShellPresent() || lastIgnore.current === key) return;
    try {
      await windowOps.setIgnoreCursorEvents(ignore, kept);
      lastIgnore.current = key;
    } catch (error) {
      console.error('Failed to update cursor ignore mode', error);
    }
  }, []);
}
