// In a test build only (VITE_KIVORO_TEST_OVERRIDES=1): the desktop tests run one of the pet's
// own timers at once, as its period would, through `window.__KIVORO_LIFE__(name)`.
interface BuildEnv {
  VITE_KIVORO_TEST_OVERRIDES?: string;
}

type LifeHook = (name: unknown) => boolean;

export function exposeLifeTimers(names: readonly string[], run: (name: string) => void): () => void {
  const env = ((import.meta as { env?: BuildEnv }).env ?? {}) as BuildEnv;
  if (env.VITE_KIVORO_TEST_OVERRIDES !== '1' || typeof window === 'undefined') return () => {};
  const page = window as { __KIVORO_LIFE__?: LifeHook };
  // Only a timer of the table runs; anything else is refused.
  page.__KIVORO_LIFE__ = (name) => {
    if (typeof name !== 'string' || !names.includes(name)) return false;
    run(name);
    return true;
  };
  return () => {
    delete page.__KIVORO_LIFE__;
  };
}
