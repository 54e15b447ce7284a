import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { BexoProfile } from '../../types/records';
import { applyPulledState, cloudPush } from './cloudFlows';
import { setCloudSettings } from './cloudSettings';
import { cloudStatus, patchCloudStatus } from './cloudStatus';
import { UPDATE_LAST_CHECK_KEY, automaticUpdateCheck, checkAppUpdate } from './updateFlow';

const pullCloudState = vi.fn();
const pushCloudState = vi.fn();
vi.mock('./cloudSync', () => ({
  pullCloudState: (...a: unknown[]) => pullCloudState(...a),
  pushCloudState: (...a: unknown[]) => pushCloudState(...a),
}));
const mergeCloudProfileProgress = vi.fn();
vi.mock('../../bridge/core', () => ({
  mergeCloudProfileProgress: (...a: unknown[]) => mergeCloudProfileProgress(...a),
}));

const local = {
  level: 4,
  level_xp: 10,
  bond_level: 40,
  conversation_count: 9,
  active_days: 3,
  hunger: 50,
  energy: 60,
  mood: 'calm',
  last_seen_at: '2030-01-01T00:00:00.000Z',
  growth_stage: 'baby',
} as unknown as BexoProfile;

function fakeApi(over: Partial<ControllerSnapshot> = {}) {
  let s = {
    loading: false,
    onboarding: false,
    online: true,
    sending: false,
    config: { ...defaultAppConfig(), language: 'en', onboarding_completed: true },
    settings: { position_x: 0, position_y: 0, width: 240, height: 240, always_on_top: true, scale: 1, opacity: 1, updated_at: '' },
    profile: local,
    messages: [],
    ...over,
  } as unknown as ControllerSnapshot;
  const log: string[] = [];
  const api = {
    state: () => s,
    setConfig: (config: ControllerSnapshot['config']) => (s = { ...s, config }),
    setSettings: (settings: ControllerSnapshot['settings']) => (s = { ...s, settings }),
    setProfile: (profile: BexoProfile) => (s = { ...s, profile }),
    showBubble: (text: string) => log.push(`bubble ${text}`),
    playSound: () => {},
  } as unknown as ControllerApi;
  return { api, log, state: () => s };
}

beforeEach(() => {
  pullCloudState.mockReset();
  pushCloudState.mockReset().mockResolvedValue(undefined);
  mergeCloudProfileProgress.mockReset();
  setCloudSettings({ baseUrl: 'https://cloud.test/api', apiKey: 'key12345' });
  // The leaderboard after a push: an empty list, never the network.
  vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ ok: true, data: [] }))));
});

afterEach(() => {
  setCloudSettings(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  localStorage.clear();
});

describe('the pulled profile without the core', () => {
  it('keeps the ranges of the pull whether the core has no answer or fails', async () => {
    const cloud = { level: 2.6, level_xp: -5, bond_level: 140, hunger: 130, energy: -3, conversation_count: 7.4, active_days: 0, mood: '' };
    const expected = { level: 3, level_xp: 0, bond_level: 100, hunger: 100, energy: 0, conversation_count: 7, active_days: 1, mood: 'calm', growth_stage: 'baby' };
    for (const core of [() => Promise.resolve(null), () => Promise.reject(new Error('locked'))]) {
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      mergeCloudProfileProgress.mockImplementation(core);
      pullCloudState.mockResolvedValue({ config: {}, settings: {}, profile: cloud });
      const c = fakeApi();
      expect(await applyPulledState(c.api, 'fallback')).toBe(true);
      expect(c.state().profile).toMatchObject(expected);
    }
  });
});

describe('the push', () => {
  it('waits while a chat message is on its way', async () => {
    const c = fakeApi({ sending: true });
    await cloudPush(c.api);
    expect(pushCloudState).not.toHaveBeenCalled();
    const done = fakeApi();
    await cloudPush(done.api);
    expect(pushCloudState).toHaveBeenCalledTimes(1);
  });
});

describe('the self-update', () => {
  function installShell(updatesAvailable: boolean) {
    const calls: string[] = [];
    const invoke = vi.fn(async (name: string) => {
      calls.push(name);
      if (name === 'plugin:updater|check') return { version: '9.0.0' };
      return null;
    });
    (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__ = { invoke, listen: async () => () => {}, updatesAvailable };
    return calls;
  }

  it('asks for nothing in a build without an update key', async () => {
    const calls = installShell(false);
    const c = fakeApi();
    automaticUpdateCheck(c.api);
    await checkAppUpdate(c.api, true);
    expect(calls).toEqual([]);
    expect(localStorage.getItem(UPDATE_LAST_CHECK_KEY)).toBeNull();
  });

  it('shows that the update is installed before the app restarts', async () => {
    vi.useFakeTimers();
    const calls = installShell(true);
    patchCloudStatus({ updateNotice: null });
    const c = fakeApi();
    const running = checkAppUpdate(c.api, false);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install']);
    expect(cloudStatus().updateNotice).toBe('Update 9.0.0 installed. App will restart automatically.');
    expect(c.log.at(-1)).toBe('bubble Update installed. Kivoro will restart now.');
    await vi.runAllTimersAsync();
    await running;
    expect(calls.at(-1)).toBe('plugin:process|restart');
  });
});
