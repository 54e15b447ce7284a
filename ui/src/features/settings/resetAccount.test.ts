import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from '../../bridge/core';
import type { ControllerApi } from '../../controller/contracts';
import type { CoreTwins } from '../../types/commands';
import { defaultAppConfig } from '../../types/defaults';
import { accountFlowsWith, type CloudReset } from './accountFlows';

function fakeApi() {
  const tracked: Array<[string, unknown]> = [];
  const api = new Proxy(
    {
      state: () => ({ loading: false, inShell: false, config: { ...defaultAppConfig(), language: 'en' } }),
      track: (name: string, data: unknown) => tracked.push([name, data ?? null]),
    } as Record<string, unknown>,
    { get: (t, k) => (k in t ? t[k as string] : () => {}) },
  ) as unknown as ControllerApi;
  return { api, tracked };
}

function cloud(signedIn: boolean, result: { ok: boolean; code?: string }) {
  return {
    isConfigured: () => true,
    status: () => ({ account: { authenticated: signedIn } }),
    resetCloud: vi.fn(async () => result),
    refreshAccountStatus: vi.fn(async () => undefined),
    clearShown: vi.fn(),
  } satisfies CloudReset;
}

afterEach(() => {
  bridge.setTwinsForTesting(null);
  vi.restoreAllMocks();
});

describe('account reset with the cloud', () => {
  it('resets the cloud first; a refusal leaves the local data alone', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const resetLocalAccount = vi.fn(async () => ({ settings: {}, config: { ...defaultAppConfig(), language: 'en' }, profile: {}, recent_messages: [], onboarding_needed: true }));
    bridge.setTwinsForTesting({ resetLocalAccount } as unknown as CoreTwins);

    const refused = cloud(true, { ok: false, code: 'transport_error' });
    const a = fakeApi();
    expect(await accountFlowsWith(refused).resetAccount(a.api)).toEqual({ ok: false, message: 'Failed to reset cloud data. Please try again shortly.' });
    expect(a.tracked).toEqual([['account_reset_failed', { stage: 'cloud', code: 'transport_error' }]]);
    expect(resetLocalAccount).not.toHaveBeenCalled();

    for (const [c, cloudCalls] of [[cloud(true, { ok: true }), 1], [cloud(false, { ok: false }), 0]] as const) {
      const b = fakeApi();
      const result = await accountFlowsWith(c).resetAccount(b.api);
      expect(result).toEqual({ ok: true, message: 'Account reset complete. Let us start again from onboarding.' });
      expect(c.resetCloud).toHaveBeenCalledTimes(cloudCalls);
      expect(c.clearShown).toHaveBeenCalled();
      expect(c.refreshAccountStatus).toHaveBeenCalled();
      expect(b.tracked.at(-1)).toEqual(['account_reset_success', null]);
    }
    expect(resetLocalAccount).toHaveBeenCalledTimes(2);
  });
});
