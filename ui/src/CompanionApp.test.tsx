import { act, StrictMode } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import './bridge/autostart';
import * as bridge from './bridge/core';
import type { CoreTwins } from './types/commands';
import { POINTER_NEAR, VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED, WINDOW_MOVED, type KivoroShell, type ShellEvent } from './shell/shell';
import type { BexoProfile, BootstrapPayload, ChatMessage } from './types/records';
import { notice } from './types/notices';
import { appPorts, preloadViews, withPorts } from './composition';
import CompanionApp from './controller/CompanionApp';
import { DEFAULT_PREFERENCES } from './controller/constants';
import { setPageClock } from './styles/animationClock';
import type { ControllerApi, ControllerPorts } from './controller/contracts';
import { newTestRoot, type TestRoot } from './testing/render';
import SettingsScreen from './features/settings/SettingsScreen';
import { autoStartRefusal } from './features/settings/autoStartRefusals';
import { SETTINGS_NOTICES } from './features/settings/settingsTexts';
import type { SettingsScreenProps } from './controller/contracts';

function profile(over: Partial<BexoProfile> = {}): BexoProfile {
  const t = '2030-01-01T00:00:00.000Z';
  return {
    created_at: t,
    days_alive: 1,
    bond_level: 10,
    level: 1,
    level_xp: 0,
    level_xp_required: 120,
    conversation_count: 0,
    active_days: 1,
    last_seen_at: t,
    milestone_data: [],
    mood: 'idle',
    hunger: 80,
    energy: 80,
    growth_stage: 'baby',
    last_nudge_at: '',
    activity_state: 'idle',
    activity_until: '',
    feed_cooldown_until: '',
    rest_cooldown_until: '',
    wake_pending: false,
    last_hunger_at: t,
    last_energy_at: t,
    active_session_started_at: t,
    last_level_decay_at: t,
    last_wellness_nudge_at: '',
    ...over,
  };
}

function payload(over: Partial<BootstrapPayload> = {}): BootstrapPayload {
  return {
    settings: { position_x: 100, position_y: 100, width: 240, height: 240, always_on_top: true, scale: 1, opacity: 1, updated_at: '' },
    config: { ...DEFAULT_PREFERENCES, language: 'en', onboarding_completed: true },
    profile: profile(),
    recent_messages: [],
    onboarding_needed: false,
    ...over,
  };
}

type Handler = (args: Record<string, unknown>) => unknown;

// A window shell with one window: geometry, cursor and monitor live in `win`.
function installShell(boot: () => unknown = () => payload(), handlers: Record<string, Handler> = {}) {
  const win = {
    outer: { x: 100, y: 100 },
    size: { width: 240, height: 240 },
    sf: 1,
    cursor: { x: 0, y: 0 },
    work: { x: 0, y: 0, width: 1280, height: 800 },
  };
  const setViewport = () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: win.size.width / win.sf });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: win.size.height / win.sf });
  };
  setViewport();
  const calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  const listeners = new Map<string, Set<(e: ShellEvent<never>) => void>>();
  const table: Record<string, Handler> = {
    bootstrap_bexo: boot,
    'plugin:app|version': () => '0.1.10',
    'plugin:autostart|is_enabled': () => false,
    'plugin:window|outer_position': () => ({ ...win.outer }),
    'plugin:window|outer_size': () => ({ ...win.size }),
    'plugin:window|scale_factor': () => win.sf,
    'plugin:window|current_monitor': () => ({
      name: 'screen',
      position: { x: win.work.x, y: win.work.y },
      size: { width: win.work.width, height: win.work.height },
      scaleFactor: win.sf,
      workArea: { position: { x: win.work.x, y: win.work.y }, size: { width: win.work.width, height: win.work.height } },
    }),
    'plugin:window|cursor_position': () => ({ ...win.cursor }),
    'plugin:window|cursor_reading': () => ({ cursor: { ...win.cursor }, outer: { ...win.outer }, scale: win.sf }),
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
    ...handlers,
  };
  const api: KivoroShell = {
    invoke: (async (name: string, args?: Record<string, unknown>) => {
      calls.push({ name, args: args ?? {} });
      const h = table[name];
      return h ? h(args ?? {}) : null;
    }) as KivoroShell['invoke'],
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
  window.__KIVORO_SHELL__ = api;
  const named = (name: string) => calls.filter((c) => c.name === name);
  const emit = (event: string, payload: unknown = null) => listeners.get(event)?.forEach((cb) => cb({ event, id: 1, payload: payload as never }));
  const listenerCount = (event: string) => listeners.get(event)?.size ?? 0;
  return { win, calls, named, emit, listenerCount };
}

let view: TestRoot;

const q = (testid: string) => view.container.querySelector<HTMLElement>(`[data-testid="${testid}"]`);
const avatarEmotion = () => view.container.querySelector('[aria-label^="Kivoro state "]')?.getAttribute('aria-label')?.slice('Kivoro state '.length);

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function mount(ports?: Partial<ControllerPorts>) {
  await act(async () => {
    view.root.render(
      <StrictMode>
        <CompanionApp ports={withPorts(ports)} />
      </StrictMode>,
    );
  });
  // Start-up awaits a few calls in a row.
  for (let i = 0; i < 5; i += 1) await advance(0);
}

function pointer(el: Element, type: string, x: number, y: number, id = 1) {
  const ev = new MouseEvent(type, { bubbles: true, cancelable: true, screenX: x, screenY: y, clientX: x, clientY: y });
  Object.defineProperty(ev, 'pointerId', { value: id });
  act(() => {
    el.dispatchEvent(ev);
  });
}

function click(el: Element, type: 'click' | 'dblclick') {
  act(() => {
    el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true }));
  });
}

// Lays out the pet slot and the quick-chat form from their inline styles.
function layoutFromStyles() {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function rect(this: HTMLElement) {
    const px = (v: string) => Number.parseFloat(v) || 0;
    const s = this.style;
    let left = 0;
    let top = 0;
    let width = 0;
    let height = 0;
    if (this.dataset.testid === 'kivoro-pet-slot') {
      [left, top, width, height] = [px(s.left), px(s.top), px(s.width), px(s.height)];
    } else if (this.dataset.testid === 'kivoro-quick-chat') {
      width = px(s.width);
      [left, top, height] = [px(s.left) - width / 2, px(s.top), 24];
    }
    return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top, toJSON: () => ({}) } as DOMRect;
  });
}

function fakeTwins(boot: BootstrapPayload): CoreTwins {
  const none = vi.fn(async () => undefined as never);
  return {
    bootstrapBexo: vi.fn(async () => boot),
    exportLocalBackup: none,
    importLocalBackup: none,
    completeOnboarding: none,
    updatePreferences: vi.fn(async () => boot.config),
    applyChallengeOutcome: none,
    applyCompanionReactionPenalty: none,
    mergeCloudProfileProgress: vi.fn(async () => null),
    performPetAction: none,
    generateProactiveEvent: vi.fn(async () => ({ event: null, profile: boot.profile })),
    captureWindowState: vi.fn(async () => undefined),
    updateAlwaysOnTop: vi.fn(async () => undefined),
    resetLocalAccount: none,
    sendChatMessage: none,
    setAutoStart: vi.fn(async () => false),
    readAutoStart: vi.fn(async () => false),
  };
}

// The lazily loaded views, in before the first mount.
beforeAll(() => preloadViews());

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  vi.setSystemTime(new Date('2030-01-01T00:00:00.000Z'));
  layoutFromStyles();
  // Each test is a run of its own: nothing is handed over from an earlier load.
  sessionStorage.clear();
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  bridge.setTwinsForTesting(null);
  vi.useRealTimers();
  Object.defineProperty(window.navigator, 'onLine', { configurable: true, value: true });
});

describe('start-up', () => {
  it('shows the pet from the engine in a plain browser and never touches the window', async () => {
    const twins = fakeTwins(payload());
    bridge.setTwinsForTesting(twins);
    await mount();
    expect(twins.bootstrapBexo).toHaveBeenCalled();
    expect(q('kivoro-pet')).not.toBeNull();
    expect(q('kivoro-status-label')?.textContent).toBe('Idle');
    expect(q('kivoro-quick-chat')?.querySelector('input')?.placeholder).toBe('Quick chat to Kivoro...');
  });

  it('keeps the pet with the defaults when the bootstrap fails, tells why and still opens the panel', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const shell = installShell(() => Promise.reject('failed to lock local database'));
    const Panel = () => <div data-testid="fake-panel" />;
    await mount({ Panel: Panel as unknown as ControllerPorts['Panel'] });
    expect(error).toHaveBeenCalledWith('Failed to bootstrap Kivoro', 'failed to lock local database');
    expect(q('kivoro-pet')).not.toBeNull();
    // Indonesian defaults; the reason is logged, the bubble says what to do.
    expect(q('kivoro-status-label')?.textContent).toBe('Diam');
    expect(q('kivoro-bubble')?.textContent).toBe(notice(null, 'startupFailed'));
    expect(q('kivoro-bubble')?.textContent).not.toContain('lock');
    expect(q('kivoro-onboarding')).toBeNull();
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    expect(q('fake-panel')).not.toBeNull();
    // The window grows for the panel on the default window settings.
    await advance(0);
    expect(shell.named('plugin:window|set_size').at(-1)?.args).toEqual({ width: 694, height: 760 });
  });

  it('ends a refused preference save with the panel told it failed, and no raw text in the bubble', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    let refuse = true;
    installShell(undefined, {
      update_preferences: (a) => (refuse ? Promise.reject('database or disk is full') : { ...DEFAULT_PREFERENCES, language: 'en', onboarding_completed: true, muted: a.muted }),
    });
    const seen: Array<{ saving: boolean; failed: boolean | undefined }> = [];
    let toggleMute: (() => void) | null = null;
    const Panel = (props: { onToggleMute(): void; savingPreferences: boolean; preferencesSaveFailed?: boolean }) => {
      toggleMute = props.onToggleMute;
      seen.push({ saving: props.savingPreferences, failed: props.preferencesSaveFailed });
      return null;
    };
    await mount({ Panel: Panel as unknown as ControllerPorts['Panel'] });
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    for (const [refused, failed] of [
      [true, true],
      [false, false],
    ] as const) {
      refuse = refused;
      act(() => toggleMute!());
      for (let i = 0; i < 5; i += 1) await advance(0);
      expect(seen.at(-1)).toEqual({ saving: false, failed });
    }
    expect(error).toHaveBeenCalledWith('Failed to update mute mode', 'database or disk is full');
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('tells a reset that closed the panel on the onboarding screen', async () => {
    installShell();
    let reset: (() => Promise<unknown>) | null = null;
    const Panel = (props: { onResetAccount(): Promise<unknown> }) => {
      reset = props.onResetAccount;
      return null;
    };
    const Onboarding = (props: { submitNotice: string | null }) => <p data-testid="fake-onboarding">{props.submitNotice}</p>;
    const resetAccount = async (api: ControllerApi) => {
      api.setOnboardingNeeded(true);
      api.setPanelOpen(false);
      return { ok: true, message: 'Account reset complete. Let us start again from onboarding.' };
    };
    await mount({
      Panel: Panel as unknown as ControllerPorts['Panel'],
      Onboarding: Onboarding as unknown as ControllerPorts['Onboarding'],
      flows: { ...appPorts.flows, resetAccount },
    });
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    await act(async () => void (await reset!()));
    expect(q('fake-onboarding')?.textContent).toBe('Account reset complete. Let us start again from onboarding.');
  });

  it("marks the onboarding voice test as playing until the preview is over", async () => {
    installShell(() => payload({ onboarding_needed: true, config: { ...DEFAULT_PREFERENCES } }));
    let finish: () => void = () => {};
    const previewVoice = vi.fn(() => new Promise<'played'>((done) => (finish = () => done('played'))));
    let shown: { previewingVoice: boolean; onPreviewVoice(c: { language: string; voice_profile: string }): void } | null = null;
    const Onboarding = (props: NonNullable<typeof shown>) => {
      shown = props;
      return null;
    };
    await mount({ Onboarding: Onboarding as unknown as ControllerPorts['Onboarding'], speech: { ...appPorts.speech, previewVoice } });
    expect(shown!.previewingVoice).toBe(false);
    act(() => shown!.onPreviewVoice({ language: 'en', voice_profile: 'robot_m1' }));
    expect(previewVoice).toHaveBeenCalledWith(expect.anything(), { language: 'en', voice_profile: 'robot_m1' });
    expect(shown!.previewingVoice).toBe(true);
    await act(async () => finish());
    expect(shown!.previewingVoice).toBe(false);
  });

  it('reads the version, then lays out the compact window around the pet', async () => {
    const shell = installShell();
    await mount();
    expect(shell.named('plugin:app|version')).not.toHaveLength(0);
    expect(shell.named('plugin:window|set_min_size').at(-1)?.args).toEqual({ width: 212, height: 452 });
    expect(shell.named('plugin:window|set_size').at(-1)?.args).toEqual({ width: 212, height: 452 });
    // The pet's centre was at (100 + 120, 100 + 246) on screen and sits at (106, 246) in the new window.
    expect(shell.win.outer).toEqual({ x: 114, y: 100 });
    expect(q('kivoro-pet-slot')?.style.left).toBe('12px');
    expect(q('kivoro-pet-slot')?.style.top).toBe('152px');
  });

  it('keeps one listener per shortcut event under strict mode and drops them on unmount', async () => {
    const started = vi.fn();
    const ended = vi.fn();
    const shell = installShell();
    await mount({ voice: { ...noVoice, startVoiceTurn: started, endVoiceTurn: ended } });
    expect(shell.listenerCount(VOICE_SHORTCUT_PRESSED)).toBe(1);
    expect(shell.listenerCount(VOICE_SHORTCUT_RELEASED)).toBe(1);
    act(() => shell.emit(VOICE_SHORTCUT_PRESSED));
    expect(started).toHaveBeenCalledWith(expect.anything(), 'manual');
    // Released ends a turn only while one is listening.
    act(() => shell.emit(VOICE_SHORTCUT_RELEASED));
    expect(ended).not.toHaveBeenCalled();
    view.unmount();
    expect(shell.listenerCount(VOICE_SHORTCUT_PRESSED)).toBe(0);
    expect(shell.listenerCount(VOICE_SHORTCUT_RELEASED)).toBe(0);
  });
});

const noVoice: ControllerPorts['voice'] = {
  startVoiceTurn: () => {},
  endVoiceTurn: () => {},
  setAlwaysOnMic: () => {},
  abort: () => {},
  isTurnRunning: () => false,
  captureAvailable: () => false,
};

describe('auto start in the settings', () => {
  const BUILD_FOLDER =
    'launch at login starts an installed Kivoro (its package, or an unpacked release), and this copy runs from the build folder /home/rina/kivoro/build';
  const Settings = (props: SettingsScreenProps) => <SettingsScreen {...props} onDone={() => {}} />;

  it.each<{ label: string; language: 'en' | 'id'; refusal: string | null; reading: boolean }>([
    { label: 'a build folder refused in English', language: 'en', refusal: BUILD_FOLDER, reading: false },
    { label: 'a build folder refused in Indonesian', language: 'id', refusal: BUILD_FOLDER, reading: false },
    { label: 'an unknown refusal', language: 'en', refusal: '<b>disk on fire</b> at /tmp/x', reading: false },
    { label: 'a switch the shell made', language: 'id', refusal: null, reading: true },
  ])('shows the box and stores the setting as the shell answers: $label', async ({ language, refusal, reading }) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const config = { ...DEFAULT_PREFERENCES, language, onboarding_completed: true };
    let enabled = false;
    const shell = installShell(() => payload({ config }), {
      'plugin:autostart|enable': () => {
        enabled = reading;
        return refusal === null ? null : Promise.reject(refusal);
      },
      'plugin:autostart|is_enabled': () => enabled,
      update_preferences: (a) => ({ ...config, auto_start: a.autoStart }),
    });
    await mount({ Panel: Settings as unknown as ControllerPorts['Panel'] });
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    const box = () => q('kivoro-settings-auto-start') as HTMLInputElement;
    expect(box().checked).toBe(false);
    click(box(), 'click');
    for (let i = 0; i < 5; i += 1) await advance(0);
    expect(box().checked).toBe(reading);
    // The core stored what the shell answered, never an "on" the shell refused.
    expect(shell.named('update_preferences').map((c) => c.args.autoStart)).toEqual([reading]);
    const notice = q('kivoro-settings-notice')?.textContent;
    expect(notice).toBe(refusal === null ? SETTINGS_NOTICES.saved[language] : autoStartRefusal(refusal)[language]);
    expect(notice).not.toContain('/home/rina');
    expect(notice).not.toContain('disk on fire');
  });
});

describe('window modes', () => {
  it('opens the panel on a double-click into an expanded window that keeps the pet in place', async () => {
    const shell = installShell();
    await mount();
    const before = { x: shell.win.outer.x + 106, y: shell.win.outer.y + 246 };
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    await advance(0);
    expect(q('kivoro-panel')).not.toBeNull();
    expect(q('kivoro-main')?.dataset.mode).toBe('expanded');
    expect(shell.named('plugin:window|set_min_size').at(-1)?.args).toEqual({ width: 640, height: 560 });
    expect(shell.named('plugin:window|set_size').at(-1)?.args).toEqual({ width: 694, height: 560 });
    const slot = q('kivoro-pet-slot')!;
    const centre = { x: shell.win.outer.x + Number.parseFloat(slot.style.left) + 94, y: shell.win.outer.y + Number.parseFloat(slot.style.top) + 94 };
    expect(centre).toEqual(before);
    // The panel opened on the right: the pet sits at the left edge.
    expect(slot.style.left).toBe('2px');
  });

  it('opens the panel to the left near the right edge of the screen and returns to compact on close', async () => {
    const shell = installShell();
    shell.win.outer = { x: 1_060, y: 100 };
    await mount();
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    await advance(0);
    expect(q('kivoro-pet-slot')?.style.left).toBe(`${694 - 188 - 2}px`);
    // Compact: 1,060 + 120 - 106 is stopped at 1,280 - 212; the pet stays at 1,068 + 106.
    expect(shell.win.outer.x).toBe(1_068 + 106 - (694 - 94 - 2));
    click(q('kivoro-panel-close')!, 'click');
    await advance(0);
    await advance(0);
    expect(q('kivoro-main')?.dataset.mode).toBe('compact');
    expect(shell.named('plugin:window|set_size').at(-1)?.args).toEqual({ width: 212, height: 452 });
  });

  it('expands and centres the pet during onboarding, where taps do nothing', async () => {
    const tap = vi.fn();
    const shell = installShell(() => payload({ onboarding_needed: true, config: { ...DEFAULT_PREFERENCES } }));
    await mount({ reactions: { ...quietReactions, onTap: tap } });
    expect(q('kivoro-onboarding')).not.toBeNull();
    expect(q('kivoro-quick-chat')).toBeNull();
    expect(shell.named('plugin:window|set_size').at(-1)?.args).toEqual({ width: 694, height: 560 });
    expect(q('kivoro-pet-slot')?.style.left).toBe(`${347 - 94}px`);
    click(q('kivoro-pet')!, 'click');
    click(q('kivoro-pet')!, 'dblclick');
    await advance(1_000);
    expect(tap).not.toHaveBeenCalled();
    expect(q('kivoro-panel')).toBeNull();
  });
});

const quietReactions: ControllerPorts['reactions'] = {
  onInteraction: () => {},
  onTap: () => {},
  onDrag: () => {},
  onPetAction: async () => {},
  startPerformance: () => {},
  stopPerformance: () => {},
  stopAll: () => {},
  cancelMove: () => {},
  onActivityChange: () => {},
};

describe("the pet's own life", () => {
  it('says an idle line after 65 s, pauses while the window is hidden and leaves no timer after unmount', async () => {
    installShell();
    vi.spyOn(Math, 'random').mockReturnValue(0.3);
    await mount();
    await advance(64_999);
    expect(q('kivoro-bubble')).toBeNull();
    await advance(1);
    expect(q('kivoro-bubble')?.textContent).toMatch(/^You still there\? I am ready to focus with you again\. /);
    expect(avatarEmotion()).toBe('speaking');
    await advance(10_000);
    expect(q('kivoro-bubble')).toBeNull();

    Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'hidden' });
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await advance(200_000);
    expect(q('kivoro-bubble')).toBeNull();
    Object.defineProperty(document, 'visibilityState', { configurable: true, value: 'visible' });
    act(() => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    // The timers start over: random moves at 19 s and 57 s, then the idle line at 65 s (the same
    // draws again give the remembered words, so the fallback line).
    await advance(65_000);
    expect(q('kivoro-bubble')?.textContent).toMatch(/^Kivoro is still here with you, friend\. Tiny check-in mode\. \(\d{4}\)$/);

    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('offers a chat challenge after 100 quiet seconds and answers the reply without the core', async () => {
    const shell = installShell(() => payload(), { apply_challenge_outcome: () => profile({ energy: 90 }) });
    vi.spyOn(Math, 'random').mockReturnValue(0);
    await mount();
    // Checks every 17 s; the first one 100 s after the last interaction is at 102 s.
    await advance(101_999);
    expect(q('kivoro-bubble')?.textContent ?? '').not.toContain('Math flash');
    await advance(1);
    const prompt = q('kivoro-bubble')?.textContent ?? '';
    const [, a, op, b] = /Math flash: (\d+) ([+x-]) (\d+) = \?$/.exec(prompt) ?? [];
    const result = op === '+' ? Number(a) + Number(b) : op === 'x' ? Number(a) * Number(b) : Number(a) - Number(b);
    const input = q('kivoro-quick-chat')!.querySelector('input')!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, `it is ${result}!`);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => {
      q('kivoro-quick-chat')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    await advance(0);
    expect(shell.named('send_chat_message')).toHaveLength(0);
    expect(shell.named('apply_challenge_outcome').map((c) => c.args.success)).toEqual([true]);
    expect(q('kivoro-bubble')?.textContent).toMatch(/^Correct, friend! Nice brain spark\. \+\d energy, \+\d+ XP, and bond boost unlocked\.$/);
  });
});

describe('pointer on the pet', () => {
  it('starts one native drag past 6 px, saves the window once after it and ignores the click', async () => {
    const tap = vi.fn();
    const drag = vi.fn();
    const shell = installShell();
    await mount({ reactions: { ...quietReactions, onTap: tap, onDrag: drag } });
    const pet = q('kivoro-pet')!;
    pointer(pet, 'pointerdown', 500, 500);
    pointer(pet, 'pointermove', 506, 494);
    expect(shell.named('plugin:window|start_dragging')).toHaveLength(0);
    pointer(pet, 'pointermove', 507, 500);
    pointer(pet, 'pointermove', 560, 540);
    pointer(pet, 'pointermove', 2, 3, 2); // another pointer
    expect(shell.named('plugin:window|start_dragging')).toHaveLength(1);
    pointer(pet, 'pointerup', 560, 540);
    click(pet, 'click');
    await advance(1_000);
    expect(shell.named('capture_window_state')).toEqual([{ name: 'capture_window_state', args: { alwaysOnTop: true, scale: 1, opacity: 1, petX: 106, petY: 246 } }]);
    expect(drag).toHaveBeenCalledWith(expect.anything(), 72);
    expect(tap).not.toHaveBeenCalled();
  });

  it('brings a window dragged partly off the work area back whole before it is saved, and takes a buttonless move as the release', async () => {
    const drag = vi.fn();
    const shell = installShell();
    await mount({ reactions: { ...quietReactions, onDrag: drag } });
    await advance(0);
    const pet = q('kivoro-pet')!;
    pointer(pet, 'pointerdown', 500, 500);
    pointer(pet, 'pointermove', 560, 540);
    // The window manager left the compact window 76 px below the screen's edge and kept the
    // release: the next move comes without a button.
    shell.win.outer = { x: -40, y: 800 - shell.win.size.height + 76 };
    const at = shell.calls.length;
    const buttonless = new MouseEvent('pointermove', { bubbles: true, buttons: 0, screenX: 560, screenY: 540 });
    Object.defineProperty(buttonless, 'pointerId', { value: 1 });
    Object.defineProperty(buttonless, 'pointerType', { value: 'mouse' });
    act(() => {
      pet.dispatchEvent(buttonless);
    });
    await advance(0);
    const after = shell.calls.slice(at).map((c) => c.name).filter((n) => n === 'plugin:window|set_position' || n === 'capture_window_state');
    expect(after).toEqual(['plugin:window|set_position', 'capture_window_state']);
    expect(shell.win.outer).toEqual({ x: 0, y: 800 - shell.win.size.height });
    expect(drag).toHaveBeenCalledTimes(1);
  });

  it('ends a drag whose pointer-up the window manager swallowed when the window stops moving', async () => {
    const drag = vi.fn();
    const shell = installShell();
    await mount({ reactions: { ...quietReactions, onDrag: drag } });
    const ignores = () => shell.named('plugin:window|set_ignore_cursor_events').map((c) => c.args.ignore);
    const pet = q('kivoro-pet')!;
    pointer(pet, 'pointerdown', 500, 500);
    pointer(pet, 'pointermove', 560, 540);
    expect(shell.named('plugin:window|start_dragging')).toHaveLength(1);
    // No pointer-up ever comes; the cursor ends far from the pet.
    shell.win.cursor = { x: 560, y: 580 };
    act(() => shell.emit(WINDOW_MOVED));
    await advance(0);
    expect(shell.named('capture_window_state')).toHaveLength(1);
    expect(drag).toHaveBeenCalledWith(expect.anything(), 100);
    // Pass-through comes back: the cursor is outside the pet.
    await advance(200);
    expect(ignores().at(-1)).toBe(true);
    // A late pointer-up changes nothing.
    pointer(pet, 'pointerup', 560, 540);
    await advance(0);
    expect(shell.named('capture_window_state')).toHaveLength(1);
  });

  it('treats a 6 px wobble as a tap, answered 230 ms after the click', async () => {
    const tap = vi.fn();
    const shell = installShell();
    await mount({ reactions: { ...quietReactions, onTap: tap } });
    const pet = q('kivoro-pet')!;
    pointer(pet, 'pointerdown', 500, 500);
    pointer(pet, 'pointermove', 494, 506);
    pointer(pet, 'pointerup', 494, 506);
    click(pet, 'click');
    await advance(229);
    expect(tap).not.toHaveBeenCalled();
    await advance(1);
    expect(tap).toHaveBeenCalledTimes(1);
    expect(shell.named('plugin:window|start_dragging')).toHaveLength(0);
    expect(shell.named('capture_window_state')).toHaveLength(0);
  });
});

describe('spark bursts', () => {
  it('draws a burst around the pet centre and drops each spark when its animation ends', async () => {
    installShell();
    await mount({ reactions: { ...quietReactions, onTap: (a) => a.burstSparks(3, 0.58, 0.5) } });
    const slot = q('kivoro-pet-slot')!;
    const [left, top, size] = [slot.style.left, slot.style.top, slot.style.width].map((v) => Number.parseFloat(v));
    click(q('kivoro-pet')!, 'click');
    await advance(230);
    const sparks = () => Array.from(view.container.querySelectorAll<HTMLElement>('.kivoro-cursor-spark'));
    expect(sparks()).toHaveLength(3);
    for (const el of sparks()) {
      expect(Math.abs(Number.parseFloat(el.style.left) - (left + size / 2))).toBeLessThanOrEqual(size * 0.29);
      expect(Math.abs(Number.parseFloat(el.style.top) - (top + size / 2))).toBeLessThanOrEqual(size * 0.25);
    }
    // The longest life is 1,179 ms.
    await advance(1_179);
    expect(sparks()).toHaveLength(0);
  });
});

describe('mouse pass-through', () => {
  it('lets the mouse through outside the pet and switches only on change', async () => {
    const shell = installShell();
    await mount();
    const ignores = () => shell.named('plugin:window|set_ignore_cursor_events').map((c) => c.args.ignore);
    // Far outside the window.
    shell.win.cursor = { x: 10, y: 10 };
    await advance(700);
    expect(ignores().at(-1)).toBe(true);
    const count = ignores().length;
    await advance(700);
    expect(ignores()).toHaveLength(count);
    // Over the pet (window at 114,100; pet 12..200 x 152..340); 8 px around its box still count.
    shell.win.cursor = { x: 114 + 207, y: 100 + 200 };
    await advance(140);
    expect(ignores().at(-1)).toBe(false);
    shell.win.cursor = { x: 114 + 209, y: 100 + 200 };
    await advance(140);
    expect(ignores().at(-1)).toBe(true);
  });

  it('far away, takes the mouse over the quick chat where it moved, still reading no pointer', async () => {
    const shell = installShell(undefined, { 'plugin:window|watch_pointer': () => false });
    shell.win.cursor = { x: 10, y: 10 };
    await mount();
    await advance(500);
    const kept = () => shell.named('plugin:window|set_ignore_cursor_events').at(-1)?.args;
    const reads = () => shell.named('plugin:window|cursor_reading').length;
    const before = kept();
    const far = reads();
    const top = q('kivoro-quick-chat')!.style.top;
    // Offline, the badge moves the quick chat down.
    act(() => window.dispatchEvent(new Event('offline')));
    await advance(100);
    expect(q('kivoro-quick-chat')!.style.top).not.toBe(top);
    expect(kept()?.ignore).toBe(true);
    expect(kept()?.keep).not.toEqual(before?.keep);
    const field = q('kivoro-quick-chat')!.getBoundingClientRect();
    const rects = kept()?.keep as { x: number; y: number; width: number; height: number }[];
    expect(rects.some((r) => r.y <= field.top && r.y + r.height >= field.bottom)).toBe(true);
    expect(reads()).toBe(far);
  });

  it('reads no pointer while the shell says it is far, and follows it again once it comes near', async () => {
    const shell = installShell(undefined, { 'plugin:window|watch_pointer': () => false });
    shell.win.cursor = { x: 10, y: 10 };
    await mount();
    await advance(500);
    const ignoring = () => shell.named('plugin:window|set_ignore_cursor_events').at(-1)?.args;
    const reads = () => shell.named('plugin:window|cursor_reading').length;
    expect(ignoring()?.ignore).toBe(true);
    const far = reads();
    await advance(10_000);
    expect(reads()).toBe(far);
    shell.win.cursor = { x: 114 + 100, y: 100 + 200 };
    act(() => shell.emit(POINTER_NEAR, true));
    await advance(0);
    expect(reads()).toBe(far + 1);
    expect(ignoring()?.ignore).toBe(false);
    await advance(700);
    expect(reads()).toBe(far + 11);
    act(() => shell.emit(POINTER_NEAR, false));
    await advance(100);
    const gone = reads();
    expect(ignoring()?.ignore).toBe(true);
    await advance(5_000);
    expect(reads()).toBe(gone);
  });
});

// Mounts the quiet pet and takes the controller's operations from a tap on it.
async function apiByTap(): Promise<ControllerApi> {
  let api: ControllerApi | null = null;
  installShell();
  await mount({ reactions: { ...quietReactions, onTap: (a) => (api = a) } });
  click(q('kivoro-pet')!, 'click');
  await advance(230);
  return api!;
}

describe('attention', () => {
  it('is not renewed by the pet drawing a new state: nobody near, nothing showing', async () => {
    const told: boolean[] = [];
    setPageClock({ stop() {}, attend: (on) => told.push(on), resting: () => false, subscribe: () => () => {} });
    try {
      const api = await apiByTap();
      act(() => window.dispatchEvent(new Event('blur')));
      await advance(10_000);
      told.length = 0;
      for (const emotion of ['happy', 'calm', 'curious'] as const) {
        act(() => api.setEmotion(emotion));
        await advance(1_000);
      }
      expect(told.length).toBeGreaterThan(0);
      expect(told.every((on) => !on)).toBe(true);
    } finally {
      setPageClock(null);
    }
  });
});

describe('the pet at rest', () => {
  it('keeps its body and face still for its own move or performance, and moves for one the person asked for', async () => {
    let resting = true;
    const listeners = new Set<() => void>();
    setPageClock({ stop() {}, attend: () => {}, resting: () => resting, subscribe: (l) => (listeners.add(l), () => listeners.delete(l)) });
    try {
      const api = await apiByTap();
      const body = () => q('kivoro-pet-body')!.className;
      act(() => api.setEmotion('calm'));
      const face = avatarEmotion();
      act(() => api.setMoveKind('zigzag'));
      expect(body()).toContain('poddo-float');
      act(() => api.setMoveKind(null));
      act(() => api.setPerformanceKind('dance', 'own'));
      for (const emotion of ['excited', 'playful', 'surprised']) {
        act(() => api.setEmotion(emotion));
        expect([body().includes('poddo-dance-lg'), avatarEmotion()]).toEqual([false, face]);
      }
      // The pet wakes mid-performance: it dances with the face of the moment.
      resting = false;
      act(() => listeners.forEach((l) => l()));
      expect([body().includes('poddo-dance-lg'), avatarEmotion()]).toEqual([true, 'surprised']);
      resting = true;
      act(() => listeners.forEach((l) => l()));
      act(() => api.setPerformanceKind('spin', 'asked'));
      expect(body()).toContain('poddo-spin');
    } finally {
      setPageClock(null);
    }
  });
});

describe('attention of the pointer', () => {
  it('ends when the shell says the pointer went far, though the page saw no pointer leave', async () => {
    const told: boolean[] = [];
    setPageClock({ stop() {}, attend: (on) => told.push(on), resting: () => false, subscribe: () => () => {} });
    try {
      const shell = installShell();
      await mount({ reactions: quietReactions });
      act(() => q('kivoro-pet')!.dispatchEvent(new MouseEvent('pointerover', { bubbles: true })));
      act(() => window.dispatchEvent(new Event('blur')));
      await advance(10_000);
      expect(told.at(-1)).toBe(true);
      act(() => shell.emit(POINTER_NEAR, false));
      await advance(100);
      expect(told.at(-1)).toBe(false);
    } finally {
      setPageClock(null);
    }
  });
});

describe('speech bubble', () => {
  it('hides a long text after the dismiss time, not the 22.4 s it asks for', async () => {
    let api: ControllerApi | null = null;
    installShell();
    await mount({ reactions: { ...quietReactions, onTap: (a) => (api = a) } });
    click(q('kivoro-pet')!, 'click');
    await advance(230);
    act(() => api!.showBubble('x'.repeat(400)));
    expect(q('kivoro-bubble')?.textContent).toHaveLength(400);
    await advance(6_799);
    expect(q('kivoro-bubble')).not.toBeNull();
    await advance(1);
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('hides a short text after its own time and a new text restarts the timers', async () => {
    let api: ControllerApi | null = null;
    installShell();
    await mount({ reactions: { ...quietReactions, onTap: (a) => (api = a) } });
    click(q('kivoro-pet')!, 'click');
    await advance(230);
    act(() => api!.showBubble('  hello\r\n\r\n\r\nthere  ', 3_000));
    expect(q('kivoro-bubble')?.textContent).toBe('hello\n\nthere');
    await advance(2_000);
    act(() => api!.showBubble('again', 3_000));
    await advance(2_999);
    expect(q('kivoro-bubble')?.textContent).toBe('again');
    await advance(1);
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('returns a shown emotion to idle after 2.4 s', async () => {
    const api = await apiByTap();
    act(() => api.setEmotion('surprised'));
    expect(avatarEmotion()).toBe('surprised');
    expect(q('kivoro-status-label')?.textContent).toBe('Surprised');
    await advance(2_399);
    expect(avatarEmotion()).toBe('surprised');
    await advance(1);
    expect(avatarEmotion()).toBe('idle');
  });
});

describe('a tier rise in the bubble', () => {
  const petEvent = (content: string): ChatMessage => ({ id: 1, role: 'assistant', content, emotion: 'happy', created_at: '2030-01-01T00:00:00.000Z' });
  const tierLine = (n: number) => notice({ ...DEFAULT_PREFERENCES, language: 'en' }, 'evolved', { n: String(n) });
  const bubble = () => q('kivoro-bubble')?.textContent ?? null;

  async function play(levelAfter: number) {
    const shell = installShell(() => payload({ profile: profile({ level: 4, level_xp: 10 }) }), {
      perform_pet_action: () => ({ profile: profile({ level: levelAfter, level_xp: 20, bond_level: 12 }), event: petEvent('That was fun!') }),
    });
    await mount();
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    await advance(0);
    click(q('kivoro-action-play')!, 'click');
    for (let i = 0; i < 3; i += 1) await advance(0);
    expect(shell.named('perform_pet_action')).toHaveLength(1);
    const thread = [...view.container.querySelectorAll('[data-testid="kivoro-message"]')];
    return thread.at(-1)?.textContent ?? '';
  }

  it.each([
    { label: 'a play that raises the tier: its line first, the tier line after it', levelAfter: 5, tail: tierLine(1) },
    { label: 'a play within the tier: its line alone', levelAfter: 4, tail: null },
  ])('$label', async ({ levelAfter, tail }) => {
    const threadLast = await play(levelAfter);
    const shown = bubble()!;
    const [first, ...rest] = shown.split('\n\n');
    // The play line replaced the core's words and is the one the thread keeps.
    expect(first).not.toBe('That was fun!');
    expect(first).toContain('Bond 12/100 with you');
    expect(threadLast).toContain(first);
    expect(rest).toEqual(tail === null ? [] : [tail]);
  });

  it('takes the place of an older line when a remark poll raised it', async () => {
    let api: ControllerApi | null = null;
    let level = 4;
    installShell(() => payload({ profile: profile({ level: 4 }) }), { generate_proactive_event: () => ({ event: null, profile: profile({ level }) }) });
    await mount({ reactions: { ...quietReactions, onTap: (a) => (api = a) } });
    click(q('kivoro-pet')!, 'click');
    await advance(230);
    act(() => api!.showBubble('An older line.', 20_000));
    level = 10;
    await advance(45_000);
    expect(bubble()).toBe(tierLine(2));
  });
});

describe('periodic work', () => {
  it('saves the window every 8 s with the stored flags', async () => {
    const shell = installShell(() => payload({ settings: { ...payload().settings, always_on_top: false, scale: 1.2, opacity: 0.8 } }));
    await mount();
    await advance(7_999);
    expect(shell.named('capture_window_state')).toHaveLength(0);
    await advance(1);
    await advance(8_000);
    // With the pet's centre in the window, so a start brings the pet back to it.
    expect(shell.named('capture_window_state').map((c) => c.args)).toEqual([
      { alwaysOnTop: false, scale: 1.2, opacity: 0.8, petX: 125, petY: 265 },
      { alwaysOnTop: false, scale: 1.2, opacity: 0.8, petX: 125, petY: 265 },
    ]);
  });

  it('polls for a remark every 45 s while idle and shows it', async () => {
    const remark: ChatMessage = { id: 7, role: 'assistant', content: 'Still here with you.', emotion: 'Happy', created_at: '' };
    const shell = installShell(() => payload(), { generate_proactive_event: () => ({ event: remark, profile: profile() }) });
    await mount();
    await advance(44_999);
    expect(shell.named('generate_proactive_event')).toHaveLength(0);
    await advance(1);
    expect(shell.named('generate_proactive_event').map((c) => c.args)).toEqual([{ languageOverride: 'en' }]);
    expect(q('kivoro-bubble')?.textContent).toBe('Still here with you.');
    // Spoken (no synthesized audio here: the speaking animation), then its own emotion.
    expect(avatarEmotion()).toBe('speaking');
    // Four words at 2.7 words a second.
    await advance(1_500);
    expect(avatarEmotion()).toBe('happy');
  });

  it('polls at once and every 2.2 s while the pet is busy', async () => {
    const busy = profile({ activity_state: 'feeding', activity_until: '2030-01-01T00:00:30.000Z' });
    const shell = installShell(() => payload({ profile: busy }), { generate_proactive_event: () => ({ event: null, profile: busy }) });
    await mount();
    expect(shell.named('generate_proactive_event')).toHaveLength(1);
    await advance(2_200);
    await advance(2_200);
    expect(shell.named('generate_proactive_event')).toHaveLength(3);
    expect(q('kivoro-status-label')?.textContent).toMatch(/^Eating \d+%$/);
    expect(q('kivoro-progress')).not.toBeNull();
    expect(q('kivoro-feeding-badge')?.textContent).toMatch(/^Yum\.\.(Yum\.\.|\.)$/);
  });

  it('keeps a profile set while a remark was asked for over the remark\'s older one', async () => {
    let answer: (v: unknown) => void = () => {};
    installShell(() => payload(), { generate_proactive_event: () => new Promise((resolve) => (answer = resolve)) });
    const fed = profile({ hunger: 41, activity_state: 'feeding', activity_until: '2030-01-01T00:01:00.000Z' });
    let petAction: ((a: 'feed') => void) | null = null;
    const Panel = (props: { profile: BexoProfile | null; onPetAction(a: 'feed'): void }) => {
      petAction = props.onPetAction;
      return <span data-testid="panel-activity">{props.profile?.activity_state}</span>;
    };
    await mount({ Panel: Panel as unknown as ControllerPorts['Panel'], reactions: { ...quietReactions, onPetAction: async (api) => api.setProfile(fed) } });
    click(q('kivoro-pet')!, 'dblclick');
    await advance(45_000);
    act(() => petAction!('feed'));
    await advance(0);
    answer({ event: null, profile: profile({ hunger: 41 }) });
    await advance(0);
    expect(q('panel-activity')?.textContent).toBe('feeding');
  });

  it('never polls during onboarding', async () => {
    const busy = profile({ activity_state: 'resting', activity_until: '2030-01-01T00:02:00.000Z' });
    const shell = installShell(() => payload({ profile: busy, onboarding_needed: true }));
    await mount();
    await advance(60_000);
    expect(shell.named('generate_proactive_event')).toHaveLength(0);
  });

  it.each([
    {
      told: 'wayland',
      language: 'en',
      text: 'On this Wayland desktop Kivoro cannot choose its place, stay above other windows, let clicks through, or hear Alt+Space.',
    },
    {
      told: 'wayland',
      language: 'id',
      text: 'Di desktop Wayland ini Kivoro tidak bisa memilih posisinya, tetap di atas jendela lain, meneruskan klik, atau mendengar Alt+Space.',
    },
    {
      told: 'shortcut-taken',
      language: 'en',
      text: 'Alt+Space is taken by another program, so the talk key is off. Use "Hold to talk" in the panel.',
    },
    {
      told: 'shortcut-taken',
      language: 'id',
      text: 'Alt+Space sudah dipakai program lain, jadi tombol bicara mati. Pakai tombol "Tahan untuk bicara" di panel.',
    },
    { told: '', language: 'en', text: undefined },
    { told: 'x11', language: 'en', text: undefined },
  ])('says what the desktop keeps from the window ($told, $language) once', async ({ told, language, text }) => {
    const base = payload();
    installShell(() => payload({ config: { ...base.config, language } }));
    Object.assign(window.__KIVORO_SHELL__!, { desktopNotice: told });
    await mount();
    expect(q('kivoro-bubble')?.textContent).toBe(text);
    await advance(60_000);
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('says the desktop notice once a run: the page loaded again after a lost renderer does not say it again', async () => {
    installShell();
    Object.assign(window.__KIVORO_SHELL__!, { desktopNotice: 'shortcut-taken' });
    await mount();
    expect(q('kivoro-bubble')?.textContent).toMatch(/^Alt\+Space is taken/);
    view.unmount();
    await mount();
    expect(q('kivoro-pet')).not.toBeNull();
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('keeps the meta line of the user turns across a reload: sent turns stay idle, earlier ones read as stored', async () => {
    const turn = (id: number, role: string, content: string, emotion: string): ChatMessage => ({ id, role, content, emotion, created_at: '2030-01-01T00:00:00.000Z' });
    let history = [turn(1, 'user', 'from an earlier run', 'thinking'), turn(2, 'assistant', 'Hi.', 'happy')];
    installShell(() => payload({ recent_messages: history }), {
      send_chat_message: () => {
        history = [...history, turn(3, 'user', 'hello', 'thinking'), turn(4, 'assistant', 'Hello!', 'happy')];
        return { reply: history[3], profile: profile() };
      },
    });
    const Panel = (props: { messages: ChatMessage[] }) => (
      <ol data-testid="fake-thread">
        {props.messages.map((m) => (
          <li key={m.id}>{`${m.role} ${m.emotion}: ${m.content}`}</li>
        ))}
      </ol>
    );
    const shown = () => [...(q('fake-thread')?.children ?? [])].map((li) => li.textContent);
    const ports = { Panel: Panel as unknown as ControllerPorts['Panel'] };
    await mount(ports);
    const input = q('kivoro-quick-chat')!.querySelector('input')!;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'hello');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => {
      q('kivoro-quick-chat')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    for (let i = 0; i < 5; i += 1) await advance(0);
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    const before = shown();
    expect(before).toEqual(['user thinking: from an earlier run', 'assistant happy: Hi.', 'user idle: hello', 'assistant happy: Hello!']);

    view.unmount();
    await mount(ports);
    click(q('kivoro-pet')!, 'dblclick');
    await advance(0);
    expect(shown()).toEqual(before);
  });

  it('says the desktop notice after a notice already shown, never over it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    installShell(() => Promise.reject('storage read refused'));
    Object.assign(window.__KIVORO_SHELL__!, { desktopNotice: 'shortcut-taken' });
    await mount();
    expect(q('kivoro-bubble')?.textContent).toBe(notice(null, 'startupFailed'));
    await advance(60_000);
    expect(q('kivoro-bubble')?.textContent).toBe(notice(null, 'shortcutTaken'));
    await advance(60_000);
    expect(q('kivoro-bubble')).toBeNull();
  });

  it('keeps the desktop notice for the end of onboarding and says it only then', async () => {
    const base = payload();
    let submit: (() => Promise<unknown>) | null = null;
    const Onboarding = (props: { onSubmit(form: unknown): void }) => {
      submit = async () => props.onSubmit({});
      return <p data-testid="fake-onboarding" />;
    };
    const submitOnboarding = async (api: ControllerApi) => {
      api.setOnboardingNeeded(false);
      return { error: null, notice: null };
    };
    installShell(() => payload({ onboarding_needed: true, config: { ...base.config, onboarding_completed: false } }));
    Object.assign(window.__KIVORO_SHELL__!, { desktopNotice: 'wayland' });
    await mount({
      Onboarding: Onboarding as unknown as ControllerPorts['Onboarding'],
      flows: { ...appPorts.flows, submitOnboarding },
    });
    await advance(30_000);
    expect(q('fake-onboarding')).not.toBeNull();
    expect(q('kivoro-bubble')).toBeNull();
    await act(async () => void (await submit!()));
    await advance(0);
    expect(q('fake-onboarding')).toBeNull();
    expect(q('kivoro-bubble')?.textContent).toMatch(/^On this Wayland desktop Kivoro cannot choose its place/);
  });

  it('starts offline with the notice, a confused pet and no polls while idle', async () => {
    Object.defineProperty(window.navigator, 'onLine', { configurable: true, value: false });
    const shell = installShell();
    await mount();
    expect(q('kivoro-bubble')?.textContent).toBe(
      'Kivoro needs internet. While offline, AI chat, voice, and file analysis are limited until connection returns.',
    );
    expect(avatarEmotion()).toBe('confused');
    expect(q('kivoro-offline-badge')?.textContent).toBe('Offline • Limited Mode');
    await advance(90_000);
    expect(shell.named('generate_proactive_event')).toHaveLength(0);
  });
});
