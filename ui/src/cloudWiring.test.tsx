import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as bridge from './bridge/core';
import type { CoreTwins } from './types/commands';
import type { BootstrapPayload } from './types/records';
import { withPorts } from './composition';
import CompanionApp from './controller/CompanionApp';
import { LEADERBOARD_AFTER_CHANGE_MS } from './controller/hooks/useCloudWiring';
import { DEFAULT_PREFERENCES } from './controller/constants';
import type { CloudPort, CloudStatusSnapshot, CompanionPanelProps, ControllerApi, ControllerPorts, LeaderboardEntry } from './controller/contracts';
import { newTestRoot, type TestRoot } from './testing/render';

const boot: BootstrapPayload = {
  settings: { position_x: 100, position_y: 100, width: 240, height: 240, always_on_top: true, scale: 1, opacity: 1, updated_at: '' },
  config: { ...DEFAULT_PREFERENCES, language: 'en', onboarding_completed: true },
  profile: {
    created_at: '2030-01-01T00:00:00.000Z', days_alive: 1, bond_level: 10, level: 1, level_xp: 0, level_xp_required: 120,
    conversation_count: 0, active_days: 1, last_seen_at: '', milestone_data: [], mood: 'idle', hunger: 80, energy: 80,
    growth_stage: 'baby', last_nudge_at: '', activity_state: 'idle', activity_until: '', feed_cooldown_until: '',
    rest_cooldown_until: '', wake_pending: false, last_hunger_at: '', last_energy_at: '', active_session_started_at: '',
    last_level_decay_at: '', last_wellness_nudge_at: '',
  },
  recent_messages: [],
  onboarding_needed: false,
};

function twins(): CoreTwins {
  const none = vi.fn(async () => undefined as never);
  return {
    bootstrapBexo: vi.fn(async () => boot),
    exportLocalBackup: none, importLocalBackup: none, completeOnboarding: none,
    updatePreferences: vi.fn(async (p: Record<string, unknown>) => ({ ...boot.config, muted: Boolean(p.muted) })) as never,
    applyChallengeOutcome: none, applyCompanionReactionPenalty: none, mergeCloudProfileProgress: vi.fn(async () => null),
    performPetAction: none, generateProactiveEvent: vi.fn(async () => ({ event: null, profile: boot.profile })),
    captureWindowState: vi.fn(async () => undefined), updateAlwaysOnTop: vi.fn(async () => undefined), resetLocalAccount: none,
    sendChatMessage: none, setAutoStart: vi.fn(async () => false), readAutoStart: vi.fn(async () => false),
  };
}

// A cloud port whose status the test changes; every call is recorded.
function fakeCloud() {
  let status: CloudStatusSnapshot = {
    account: { authenticated: false, mode: null, username: null, user_id: null },
    leaderboard: [], featureFlags: null, patchNotes: [], latestVersion: null, updateChecking: false, updateNotice: null, authBusy: false,
  };
  const listeners = new Set<() => void>();
  const apis: ControllerApi[] = [];
  const ok = async () => ({ ok: true, message: 'done' });
  const port = {
    isConfigured: () => true,
    pullState: vi.fn(async () => null),
    sendUsageEvent: vi.fn(),
    status: () => status,
    subscribe: (l: () => void) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    refreshAccountStatus: vi.fn(async (api: ControllerApi) => void apis.push(api)),
    register: vi.fn(ok), login: vi.fn(ok), logout: vi.fn(ok),
    resetCloud: vi.fn(async () => ({ ok: true })),
    checkUpdate: vi.fn(async () => undefined),
    refreshLeaderboard: vi.fn(async () => undefined),
    schedulePush: vi.fn(() => () => {}),
    clearShown: vi.fn(),
    trackAiUsage: vi.fn(async () => undefined),
    submitFeedback: vi.fn(async () => true),
    account: {} as CloudPort['account'],
    social: { pingPresence: vi.fn(async () => true) } as unknown as CloudPort['social'],
  } satisfies CloudPort;
  const set = (patch: Partial<CloudStatusSnapshot>) => {
    status = { ...status, ...patch };
    listeners.forEach((l) => l());
  };
  return { port, set, apis };
}

let view: TestRoot;
let panel: CompanionPanelProps | null;
const Panel = (p: CompanionPanelProps) => {
  panel = p;
  return null;
};

async function settle() {
  for (let i = 0; i < 6; i += 1) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

async function mountWith(cloud: CloudPort, extra: Partial<ControllerPorts> = {}) {
  await act(async () => view.root.render(<CompanionApp ports={withPorts({ cloud, Panel, timers: {}, ...extra })} />));
  await settle();
  act(() => {
    view.container.querySelector('[data-testid="kivoro-pet"]')!.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
  });
  await settle();
  expect(panel).not.toBeNull();
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  bridge.setTwinsForTesting(twins());
  panel = null;
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  bridge.setTwinsForTesting(null);
  vi.useRealTimers();
});

describe('the controller and the cloud port', () => {
  it('shows the account, update and leaderboard status and hands the account buttons to the port', async () => {
    const cloud = fakeCloud();
    await mountWith(cloud.port);
    expect(panel!.cloudAuthState.authenticated).toBe(false);
    expect(cloud.port.refreshAccountStatus).toHaveBeenCalled();

    act(() =>
      cloud.set({
        account: { authenticated: true, mode: 'password', username: 'ana', user_id: 7 },
        authBusy: true,
        updateNotice: 'Checking for latest update...',
        updateChecking: true,
        leaderboard: [{ rank: 1 } as LeaderboardEntry],
        featureFlags: { openai_enabled: false },
      }),
    );
    expect(panel!.cloudAuthState).toEqual({ authenticated: true, mode: 'password', username: 'ana', user_id: 7 });
    expect(panel!.authBusy).toBe(true);
    expect(panel!.appUpdateNotice).toBe('Checking for latest update...');
    expect(panel!.appUpdateChecking).toBe(true);
    expect(panel!.leaderboard).toEqual([{ rank: 1 }]);
    // The flags reach the controller's state, which the chat and speech flows read.
    expect(panel!.featureFlags).toEqual({ openai_enabled: false });
    const form = { username: 'ana', password: 'secret-pass' };
    await act(async () => void (await panel!.onCloudAuthLogin(form)));
    await act(async () => void (await panel!.onCloudAuthRegister(form)));
    await act(async () => void (await panel!.onCloudAuthLogout()));
    expect(cloud.port.login).toHaveBeenCalledWith(expect.anything(), form);
    expect(cloud.port.register).toHaveBeenCalledWith(expect.anything(), form);
    expect(cloud.port.logout).toHaveBeenCalledTimes(1);
    act(() => panel!.onCheckAppUpdate());
    expect(cloud.port.checkUpdate).toHaveBeenCalledWith(expect.anything(), true);
  });

  it('schedules a push and recomputes the account after a preference change', async () => {
    const cloud = fakeCloud();
    await mountWith(cloud.port);
    const pushes = cloud.port.schedulePush.mock.calls.length;
    const statuses = cloud.port.refreshAccountStatus.mock.calls.length;
    expect(pushes).toBeGreaterThan(0);
    act(() => panel!.onToggleMute());
    await settle();
    expect(cloud.port.schedulePush.mock.calls.length).toBeGreaterThan(pushes);
    expect(cloud.port.refreshAccountStatus.mock.calls.length).toBeGreaterThan(statuses);
  });

  it('refreshes the leaderboard once after a burst of changes it shows, not after others', async () => {
    const cloud = fakeCloud();
    await mountWith(cloud.port);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(LEADERBOARD_AFTER_CHANGE_MS);
    });
    const api = cloud.apis[0];
    const refreshes = () => cloud.port.refreshLeaderboard.mock.calls.length;
    const before = refreshes();
    const profile = api.state().profile!;
    act(() => api.setProfile({ ...profile, bond_level: profile.bond_level + 1 }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(LEADERBOARD_AFTER_CHANGE_MS / 2);
    });
    act(() => api.setProfile({ ...api.state().profile!, level: profile.level + 1 }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(LEADERBOARD_AFTER_CHANGE_MS);
    });
    expect(refreshes()).toBe(before + 1);
    // The hunger is not on the leaderboard.
    act(() => api.setProfile({ ...api.state().profile!, hunger: 12 }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(LEADERBOARD_AFTER_CHANGE_MS * 2);
    });
    expect(refreshes()).toBe(before + 1);
  });

  it('reports AI usage, then fetches the flags again', async () => {
    const cloud = fakeCloud();
    const order: string[] = [];
    cloud.port.trackAiUsage.mockImplementation(async () => void order.push('track'));
    await mountWith(cloud.port, { timers: { featureFlags: () => void order.push('flags') } });
    order.length = 0;
    const api = cloud.apis[0];
    await act(async () => api.reportAiUsage({ openai_input_tokens: 3, openai_output_tokens: 9 }));
    await settle();
    expect(cloud.port.trackAiUsage).toHaveBeenCalledWith(api, { openai_input_tokens: 3, openai_output_tokens: 9 });
    expect(order).toEqual(['track', 'flags']);
  });
});
