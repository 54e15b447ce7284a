// The one kind of state store of the web UI: timers and async flows read it at once with
// getState() and change it with set(); React reads it with
// useSyncExternalStore(store.subscribe, store.getState).
export interface Store<T extends object> {
  getState(): T;
  // Some fields at once, or the fields a function of the state gives; when every field given
  // equals (Object.is) the current one, nothing changes and no listener is told.
  set(change: Partial<T> | ((state: T) => Partial<T>)): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<T extends object>(initial: T): Store<T> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    set(change) {
      const patch = typeof change === 'function' ? change(state) : change;
      const keys = Object.keys(patch) as (keyof T)[];
      if (keys.every((k) => Object.is(state[k], patch[k]))) return;
      state = { ...state, ...patch };
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
