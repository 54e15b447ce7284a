// The cloud's build settings: the base address (trailing slashes removed; empty means "not
// configured") and the API key. In a test build only (VITE_KIVORO_TEST_OVERRIDES=1), a
// page-global `__KIVORO_CLOUD_SETTINGS__` set before start takes their place: the end-to-end
// tests point the page at their loopback stub.
export interface CloudSettings {
  baseUrl: string;
  apiKey: string;
}

interface BuildEnv {
  VITE_KIVORO_CLOUD_BASE_URL?: string;
  VITE_KIVORO_CLOUD_API_KEY?: string;
  VITE_KIVORO_TEST_OVERRIDES?: string;
}

let override: CloudSettings | null = null;

// Tests replace the settings; null goes back to the build's.
export function setCloudSettings(settings: CloudSettings | null): void {
  override = settings;
}

function fromPage(env: BuildEnv): Partial<CloudSettings> | null {
  if (env.VITE_KIVORO_TEST_OVERRIDES !== '1' || typeof window === 'undefined') return null;
  const value = (window as { __KIVORO_CLOUD_SETTINGS__?: unknown }).__KIVORO_CLOUD_SETTINGS__;
  return value && typeof value === 'object' ? (value as Partial<CloudSettings>) : null;
}

export function cloudSettings(): CloudSettings {
  const env = ((import.meta as { env?: BuildEnv }).env ?? {}) as BuildEnv;
  const page = fromPage(env);
  const chosen = override ?? {
    baseUrl: page?.baseUrl ?? env.VITE_KIVORO_CLOUD_BASE_URL ?? '',
    apiKey: page?.apiKey ?? env.VITE_KIVORO_CLOUD_API_KEY ?? '',
  };
  return { baseUrl: String(chosen.baseUrl ?? '').trim().replace(/\/+$/, ''), apiKey: String(chosen.apiKey ?? '') };
}

export function isCloudConfigured(): boolean {
  return cloudSettings().baseUrl !== '';
}
