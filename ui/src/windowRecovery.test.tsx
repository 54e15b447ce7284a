// The page's half of a window that comes back whole after a lost renderer: each mode laid out is
// told to the shell (plugin:window|set_page_view), and a page the shell loaded in place of a lost
// one (__KIVORO_SHELL__.recovered) opens its panel again on the same side with the pet at its
// screen point, or stays compact with the pet there.
import { act, StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import './bridge/autostart';
import * as bridge from './bridge/core';
import type { KivoroShell } from './shell/shell';
import { recoveredPetCenter, shellRecovered, type RecoveredView } from './shell/recovered';
import type { BexoProfile, BootstrapPayload } from './types/records';
import { preloadViews, withPorts } from './composition';
import CompanionApp from './controller/CompanionApp';
import { DEFAULT_PREFERENCES } from './controller/constants';
import { defaultProfile, toBexoProfile } from './engine/state';
import { newTestRoot, type TestRoot } from './testing/render';

const profile = (): BexoProfile => toBexoProfile(defaultProfile(Date.parse('2030-01-01T00:00:00.000Z')));

function payload(over: Partial<BootstrapPayload> = {}): BootstrapPayload {
  return {
    settings: { position_x: 0, position_y: 80, width: 694, height: 560, always_on_top: true, scale: 1, opacity: 1, updated_at: '' },
    config: { ...DEFAULT_PREFERENCES, language: 'en', onboarding_completed: true },
    profile: profile(),
    recent_messages: [],
    onboarding_needed: false,
    ...over,
  };
}

type Handler = (args: Record<string, unknown>) => unknown;

// A window shell whose window stands at `outer` with `size` (physical, scale 1), as the lost
// page's window was left, telling the page `recovered`.
function installShell(recovered: unknown, boot: () => unknown = () => payload()) {
  const win = { outer: { x: 0, y: 80 }, size: { width: 694, height: 560 } };
  const setViewport = () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: win.size.width });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: win.size.height });
  };
  setViewport();
  const calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  const table: Record<string, Handler> = {
    bootstrap_bexo: boot,
    'plugin:app|version': () => '0.1.10',
    'plugin:autostart|is_enabled': () => false,
    'plugin:window|outer_position': () => ({ ...win.outer }),
    'plugin:window|outer_size': () => ({ ...win.size }),
    'plugin:window|scale_factor': () => 1,
    'plugin:window|current_monitor': () => ({
      name: 'screen',
      position: { x: 0, y: 0 },
      size: { width: 1280, height: 800 },
      scaleFactor: 1,
      workArea: { position: { x: 0, y: 0 }, size: { width: 1280, height: 800 } },
    }),
    'plugin:window|cursor_reading': () => ({ cursor: { x: 0, y: 0 }, outer: { ...win.outer }, scale: 1 }),
    'plugin:window|set_size': (a) => {
      win.size = { width: a.width as number, height: a.height as number };
      setViewport();
      return null;
    },
    'plugin:window|set_position': (a) => {
      win.outer = { x: a.x as number, y: a.y as number };
      return null;
    },
    generate_proactive_event: () => ({ event: null, profile: profile() }),
  };
  const api = {
    invoke: (async (name: string, args?: Record<string, unknown>) => {
      calls.push({ name, args: args ?? {} });
      const h = table[name];
      return h ? h(args ?? {}) : null;
    }) as KivoroShell['invoke'],
    listen: async () => () => {},
    recovered,
  };
  window.__KIVORO_SHELL__ = api as KivoroShell;
  const named = (name: string) => calls.filter((c) => c.name === name);
  return { win, named };
}

let view: TestRoot;
const q = (testid: string) => view.container.querySelector<HTMLElement>(`[data-testid="${testid}"]`);

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mount() {
  await act(async () => {
    view.root.render(
      <StrictMode>
        <CompanionApp ports={withPorts()} />
      </StrictMode>,
    );
  });
  for (let i = 0; i < 8; i += 1) await advance(0);
}

// The pet's centre on the screen, from its slot's inline layout.
function petOnScreen(win: { outer: { x: number; y: number } }) {
  const s = q('kivoro-pet-slot')!.style;
  const px = (v: string) => Number.parseFloat(v) || 0;
  return { x: win.outer.x + px(s.left) + px(s.width) / 2, y: win.outer.y + px(s.top) + px(s.height) / 2 };
}

function layoutFromStyles() {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function rect(this: HTMLElement) {
    const px = (v: string) => Number.parseFloat(v) || 0;
    const s = this.style;
    let [left, top, width, height] = [0, 0, 0, 0];
    if (this.dataset.testid === 'kivoro-pet-slot') [left, top, width, height] = [px(s.left), px(s.top), px(s.width), px(s.height)];
    return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) } as DOMRect;
  });
}

beforeAll(() => preloadViews());

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  vi.setSystemTime(new Date('2030-01-01T00:00:00.000Z'));
  layoutFromStyles();
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  bridge.setTwinsForTesting(null);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('what the shell hands a reloaded page', () => {
  it('reads only a whole view, and places the pet from its screen point', () => {
    const read = (recovered: unknown) => {
      window.__KIVORO_SHELL__ = { invoke: async () => null, listen: async () => () => {}, recovered } as unknown as KivoroShell;
      return shellRecovered();
    };
    expect(read(null)).toBeNull();
    expect(read(undefined)).toBeNull();
    expect(read({ panelOpen: true })).toBeNull();
    expect(read({ panelOpen: true, panelSide: 'left', petScreenPoint: { x: 'a', y: 1 } })).toBeNull();
    const back: RecoveredView = { panelOpen: true, panelSide: 'left', petScreenPoint: { x: 600, y: 300 } };
    expect(read(back)).toEqual(back);
    expect(read({ ...back, panelSide: 'up', panelOpen: 'yes' })).toEqual({ ...back, panelSide: 'right', panelOpen: false });
    expect(recoveredPetCenter(back, { x: 100, y: 50 }, 2)).toEqual({ x: 250, y: 125 });
    expect(recoveredPetCenter(null, { x: 0, y: 0 }, 1)).toBeNull();
  });
});

describe('the window of a page loaded after a lost renderer', () => {
  it('tells the shell each mode it lays out: the panel, its side and the pet in the window', async () => {
    const shell = installShell(null);
    await mount();
    const compact = shell.named('plugin:window|set_page_view').at(-1)?.args;
    const pet = petOnScreen(shell.win);
    expect(compact).toEqual({ panelOpen: false, panelSide: 'right', petX: pet.x - shell.win.outer.x, petY: pet.y - shell.win.outer.y });
    act(() => {
      q('kivoro-pet')!.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true }));
    });
    await advance(0);
    await advance(0);
    expect(q('kivoro-panel')).not.toBeNull();
    const open = shell.named('plugin:window|set_page_view').at(-1)?.args;
    expect(open).toMatchObject({ panelOpen: true });
    expect({ x: shell.win.outer.x + (open!.petX as number), y: shell.win.outer.y + (open!.petY as number) }).toEqual(petOnScreen(shell.win));
  });

  it('opens its panel again on the same side with the pet at its screen point', async () => {
    const shell = installShell({ panelOpen: true, panelSide: 'left', petScreenPoint: { x: 900, y: 400 } });
    await mount();
    expect(q('kivoro-panel')).not.toBeNull();
    expect(q('kivoro-main')?.dataset.mode).toBe('expanded');
    expect(petOnScreen(shell.win)).toEqual({ x: 900, y: 400 });
    // The panel on the left: the pet at the window's right edge.
    expect(Number.parseFloat(q('kivoro-pet-slot')!.style.left)).toBeGreaterThan(shell.win.size.width / 2);
    expect(shell.named('plugin:window|set_page_view').at(-1)?.args).toMatchObject({ panelOpen: true, panelSide: 'left' });
  });

  it('stays compact with the pet at its screen point when the panel was closed', async () => {
    const shell = installShell({ panelOpen: false, panelSide: 'right', petScreenPoint: { x: 300, y: 500 } });
    await mount();
    expect(q('kivoro-panel')).toBeNull();
    expect(q('kivoro-main')?.dataset.mode).toBe('compact');
    expect(petOnScreen(shell.win)).toEqual({ x: 300, y: 500 });
  });

  it('leaves onboarding as it is', async () => {
    const shell = installShell({ panelOpen: true, panelSide: 'left', petScreenPoint: { x: 900, y: 400 } }, () =>
      payload({ onboarding_needed: true, config: { ...DEFAULT_PREFERENCES } }),
    );
    await mount();
    expect(q('kivoro-onboarding')).not.toBeNull();
    expect(q('kivoro-panel')).toBeNull();
    expect(shell.named('plugin:window|set_page_view').at(-1)?.args).toMatchObject({ panelOpen: false });
  });
});
