// A component from a module loaded on first use. A mount after the load draws it at once; a
// mount before draws nothing until the load ends.
import { useEffect, useState, type ComponentType } from 'react';

export interface LazyView<P> {
  View: ComponentType<P>;
  // Starts the load, once; resolves when the component is in.
  preload(): Promise<ComponentType<P>>;
}

export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (view) => (loaded = view),
      (error: unknown) => {
        // A later mount tries again.
        loading = null;
        throw error;
      },
    ));
  function View(props: P) {
    const [Ready, setReady] = useState(() => loaded);
    useEffect(() => {
      if (Ready) return undefined;
      let mounted = true;
      preload().then(
        (view) => mounted && setReady(() => view),
        (error) => console.error('Failed to load a view', error),
      );
      return () => {
        mounted = false;
      };
    }, [Ready]);
    return Ready ? <Ready {...props} /> : null;
  }
  return { View, preload };
}
