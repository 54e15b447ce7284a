// What one load of the page hands the next in the same window. The window's session storage
// outlives a renderer that was lost (the shell loads the page again into the same session), never
// the app: an entry found there was written by an earlier load of this run.

function storage(): Storage | null {
  try {
    return typeof sessionStorage === 'undefined' ? null : sessionStorage;
  } catch {
    return null;
  }
}

// The parsed JSON of an entry; null when missing or unreadable.
export function readSessionEntry(key: string): unknown {
  try {
    const text = storage()?.getItem(key);
    return typeof text === 'string' ? (JSON.parse(text) as unknown) : null;
  } catch {
    return null;
  }
}

// Writes the entry, or removes it for null; a full or missing storage keeps nothing.
export function writeSessionEntry(key: string, value: unknown): void {
  try {
    if (value === null) storage()?.removeItem(key);
    else storage()?.setItem(key, JSON.stringify(value));
  } catch {
    // Nothing kept: the next load is told less.
  }
}
