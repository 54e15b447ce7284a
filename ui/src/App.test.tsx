import { act, StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { appPorts, preloadViews } from './composition';
// The browser-mode engine, a module the bridge loads on its own, already in.
import './engine';
import { DRAG_DROP, VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED, type KivoroShell, type ShellEvent } from './shell/shell';
import { newTestRoot, type TestRoot } from './testing/render';

// A shell that answers the version with `version`, refuses every core command and records
// listeners so tests can count them.
function makeShell(version: Promise<unknown>) {
  const listeners = new Map<string, Set<(event: ShellEvent<never>) => void>>();
  const invoke = vi.fn((name: string) => (name === 'plugin:app|version' ? version : Promise.reject(`Command ${name} not found`)));
  const api: KivoroShell = {
    invoke: invoke as unknown as KivoroShell['invoke'],
    listen: async <T,>(event: string, cb: (e: ShellEvent<T>) => void) => {
      const set = listeners.get(event) ?? new Set();
      const listener = cb as (e: ShellEvent<never>) => void;
      set.add(listener);
      listeners.set(event, set);
      return () => {
        set.delete(listener);
      };
    },
  };
  const count = (event: string) => listeners.get(event)?.size ?? 0;
  return { api, invoke, count };
}

let view: TestRoot;

const byId = (id: string) => view.container.querySelector(`[data-testid="${id}"]`);

async function render() {
  await act(async () => {
    view.root.render(
      <StrictMode>
        <App ports={appPorts} />
      </StrictMode>,
    );
  });
  for (let i = 0; i < 10; i += 1) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
  }
}

// The lazily loaded views, in before the first mount.
beforeAll(() => preloadViews());

beforeEach(() => {
  window.localStorage.clear();
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
});

describe('App', () => {
  it('shows the pet in a plain browser from the browser-mode engine', async () => {
    await render();
    expect(byId('kivoro-pet')).not.toBeNull();
    // A fresh browser engine starts in Indonesian and asks for onboarding.
    expect(byId('kivoro-onboarding')).not.toBeNull();
  });

  it('asks the shell for its version', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = makeShell(Promise.resolve('0.1.10'));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    const names = fake.invoke.mock.calls.map((call) => call[0]);
    expect(names).toContain('plugin:app|version');
    expect(names).toContain('bootstrap_bexo');
  });

  it('keeps the pet and tells of the failed start-up when the version call and the start-up fail', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = makeShell(Promise.reject(new Error('refused')));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    expect(byId('kivoro-pet')).not.toBeNull();
    // The reason goes to the log; the bubble has the notice in the default language.
    expect(byId('kivoro-bubble')?.textContent).toBe(
      'Kivoro belum bisa memuat data tersimpanmu, jadi untuk sementara memakai pengaturan awal. Klik dua kali Kivoro, lalu buka Pengaturan untuk memuat backup atau reset.',
    );
    expect(warn).toHaveBeenCalledWith('Failed to read app version', expect.any(Error));
    expect(error).toHaveBeenCalledWith('Failed to bootstrap Kivoro', 'Command bootstrap_bexo not found');
  });

  it('keeps one listener per voice shortcut and file drop event and drops them on unmount', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = makeShell(Promise.resolve('0.1.10'));
    window.__KIVORO_SHELL__ = fake.api;
    await render();
    const events = [VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED, DRAG_DROP];
    // StrictMode mounts twice; the first subscription must be gone.
    expect(events.map(fake.count)).toEqual([1, 1, 1]);
    view.unmount();
    expect(events.map(fake.count)).toEqual([0, 0, 0]);
  });
});
