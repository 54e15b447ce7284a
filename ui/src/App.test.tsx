import { act, StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED, type KivoroShell } from './shell/shell';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A shell that records listeners so tests can emit events and count removals.
function makeShell(version: Promise<unknown>) {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const invoke = vi.fn((_name: string) => version);
  const api: KivoroShell = {
    invoke: invoke as unknown as KivoroShell['invoke'],
    listen: async (event, cb) => {
      const set = listeners.get(event) ?? new Set();
      set.add(cb);
      listeners.set(event, set);
      return () => {
        set.delete(cb);
      };
    },
  };
  const emit = (event: string) => listeners.get(event)?.forEach((cb) => cb(undefined));
  const count = (event: string) => listeners.get(event)?.size ?? 0;
  return { api, invoke, emit, count };
}

let container: HTMLDivElement;
let root: Root;

const byId = (id: string) => container.querySelector(`[data-testid="${id}"]`);

async function render() {
  await act(async () => {
    root.render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  });
}

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
});

describe('App', () => {
  it('shows only the pet in a plain browser', async () => {
    await render();
    expect(byId('kivoro-pet')).not.toBeNull();
    expect(byId('app-version')).toBeNull();
    expect(byId('voice-state')).toBeNull();
  });

  it('shows the version the shell reports', async () => {
    const fake = makeShell(Promise.resolve('0.1.10'));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    expect(fake.invoke).toHaveBeenCalledWith('plugin:app|version');
    expect(byId('app-version')?.textContent).toBe('0.1.10');
  });

  it('keeps the pet when the version call fails', async () => {
    const fake = makeShell(Promise.reject(new Error('refused')));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    expect(byId('kivoro-pet')).not.toBeNull();
    expect(byId('app-version')).toBeNull();
  });

  it('follows the voice shortcut and keeps one listener per event', async () => {
    const fake = makeShell(Promise.resolve('0.1.10'));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    // StrictMode mounts twice; the first subscription must be gone.
    expect(fake.count(VOICE_SHORTCUT_PRESSED)).toBe(1);
    expect(fake.count(VOICE_SHORTCUT_RELEASED)).toBe(1);
    expect(byId('voice-state')?.textContent).toBe('idle');

    const steps: Array<[string, string]> = [
      [VOICE_SHORTCUT_PRESSED, 'pressed'],
      [VOICE_SHORTCUT_PRESSED, 'pressed'],
      [VOICE_SHORTCUT_RELEASED, 'idle'],
      [VOICE_SHORTCUT_RELEASED, 'idle'],
      [VOICE_SHORTCUT_PRESSED, 'pressed'],
    ];
    for (const [event, text] of steps) {
      act(() => fake.emit(event));
      expect(byId('voice-state')?.textContent).toBe(text);
      expect(byId('kivoro-pet')?.getAttribute('data-listening')).toBe(String(text === 'pressed'));
    }

    act(() => root.unmount());
    root = createRoot(container);
    expect(fake.count(VOICE_SHORTCUT_PRESSED)).toBe(0);
    expect(fake.count(VOICE_SHORTCUT_RELEASED)).toBe(0);
  });
});
