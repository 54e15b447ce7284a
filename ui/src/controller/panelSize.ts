// The companion panel's size, kept in browser storage.
import { PANEL_SIZE_DEFAULT, PANEL_SIZE_KEY } from './constants';
import { clampPanelSize } from './windowMode';
import type { Size } from '../types/window';

export function loadPanelSize(storage: Storage | null = safeStorage()): Size {
  try {
    const raw = storage?.getItem(PANEL_SIZE_KEY);
    if (!raw) return { ...PANEL_SIZE_DEFAULT };
    const value = JSON.parse(raw) as Partial<Size> | null;
    if (!value || typeof value.width !== 'number' || typeof value.height !== 'number') return { ...PANEL_SIZE_DEFAULT };
    return clampPanelSize(value);
  } catch {
    return { ...PANEL_SIZE_DEFAULT };
  }
}

export function savePanelSize(size: Size, storage: Storage | null = safeStorage()): void {
  try {
    storage?.setItem(PANEL_SIZE_KEY, JSON.stringify({ width: size.width, height: size.height }));
  } catch {
    // Storage full or unavailable: the size lives in memory only.
  }
}

function safeStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}
