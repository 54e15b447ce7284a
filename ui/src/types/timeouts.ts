// A set of one-shot timeouts cleared together (unmount, unload).
export interface Timeouts {
  later(fn: () => void, ms: number): number;
  cancel(id: number | null | undefined): void;
  clearAll(): void;
}

export function makeTimeouts(): Timeouts {
  const pending = new Set<number>();
  return {
    later(fn, ms) {
      const id = window.setTimeout(() => {
        pending.delete(id);
        fn();
      }, ms);
      pending.add(id);
      return id;
    },
    cancel(id) {
      if (id === null || id === undefined) return;
      window.clearTimeout(id);
      pending.delete(id);
    },
    clearAll() {
      pending.forEach((id) => window.clearTimeout(id));
      pending.clear();
    },
  };
}
