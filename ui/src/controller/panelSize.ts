// The companion panel's size, kept in browser storage.
import { PANEL_SIZE_DEFAULT, PANEL_SIZE_KEY } from './constants';
import { clampPanelSize } from './windowMode';
import { pageStorage, readStored, writeStored } from '../types/pageStorage';
import type { Size } from '../types/window';

export function loadPanelSize(storage: Storage | null = pageStorage()): Size {
  const raw = readStored(PANEL_SIZE_KEY, storage);
  if (!raw) return { ...PANEL_SIZE_DEFAULT };
  try {
    const value = JSON.parse(raw) as Partial<Size> | null;
    if (!value || typeof value.width !== 'number' || typeof value.height !== 'number') return { ...PANEL_SIZE_DEFAULT };
    return clampPanelSize(value);
  } catch {
    return { ...PANEL_SIZE_DEFAULT };
  }
}

// Storage full or unavailable: the size lives in memory only.
export function savePanelSize(size: Size, storage: Storage | null = pageStorage()): void {
  writeStored(PANEL_SIZE_KEY, JSON.stringify({ width: size.width, height: size.height }), storage);
}
