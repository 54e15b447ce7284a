// The page's local storage, and reads and writes of it that never throw: where storage is
// missing or refused, a read finds nothing and a write or removal is dropped.

export function pageStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function readStored(key: string, storage: Storage | null = pageStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// `onFail` hears why a write did not happen.
export function writeStored(key: string, value: string, storage: Storage | null = pageStorage(), onFail?: (error: unknown) => void): void {
  if (!storage) {
    onFail?.(new Error('no local storage'));
    return;
  }
  try {
    storage.setItem(key, value);
  } catch (error) {
    onFail?.(error);
  }
}

export function removeStored(key: string, storage: Storage | null = pageStorage()): void {
  try {
    storage?.removeItem(key);
  } catch {
    // storage unavailable: nothing to remove
  }
}
