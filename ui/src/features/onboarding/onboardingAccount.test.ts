import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from '../../bridge/core';
import type { ControllerApi, OnboardingForm } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { CoreTwins } from '../../types/commands';
import { submitOnboarding, type OnboardingCloud } from './onboardingSubmit';

const form = (over: Partial<OnboardingForm> = {}): OnboardingForm => ({
  language: 'en',
  user_name: ' Ana ',
  user_about: '',
  poddo_name: 'Bobo',
  muted: false,
  sound_effects_enabled: true,
  voice_profile: 'robot_f1',
  personality_style: 'balance',
  communication_style: 'casual',
  auth_mode: 'register',
  account_username: '  Ana_Dev ',
  account_password: 'longpassword',
  ...over,
});

function cloud(over: Partial<OnboardingCloud['account']> = {}) {
  const calls: string[] = [];
  const c: OnboardingCloud = {
    isConfigured: () => true,
    account: {
      checkUsernameAvailable: vi.fn(async (u: string) => ({ ok: true, available: true, username: u })),
      registerCloudAccount: vi.fn(async (f) => ({ ok: true as const, username: f.username })),
      loginCloudAccount: vi.fn(async (f) => ({ ok: true as const, username: f.username })),
      ...over,
    },
    accountErrorText: (code) => `text of ${code}`,
    refreshAccountStatus: async () => void calls.push('status'),
    restore: async () => void calls.push('restore'),
  };
  return { c, calls };
}

const api = { setEmotion() {}, showBubble: vi.fn(), playSound() {}, track() {}, setSettings() {}, setConfig() {}, setProfile() {}, setMessages() {}, setOnboardingNeeded() {} } as unknown as ControllerApi;

function core() {
  const completeOnboarding = vi.fn(async () => ({
    settings: {},
    config: { ...defaultAppConfig(), language: 'en', poddo_name: 'Bobo' },
    profile: {},
    recent_messages: [],
    onboarding_needed: false,
  }));
  bridge.setTwinsForTesting({ completeOnboarding } as unknown as CoreTwins);
  return completeOnboarding;
}

afterEach(() => bridge.setTwinsForTesting(null));

describe('onboarding with a configured cloud', () => {
  it('stops before the core on a missing field, a taken name or a refused account', async () => {
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    const cases: Array<[Partial<OnboardingForm>, Partial<OnboardingCloud['account']>, string]> = [
      [{ account_username: '   ' }, {}, 'Username and password are required.'],
      [{ account_password: '' }, {}, 'Username and password are required.'],
      [{}, { checkUsernameAvailable: async (u) => ({ ok: true, available: false, username: u }) }, 'text of username_taken'],
      [{}, { registerCloudAccount: async () => ({ ok: false, code: 'validation_error' }) }, 'text of validation_error'],
      [{ auth_mode: 'login' }, { loginCloudAccount: async () => ({ ok: false, code: 'invalid_credentials' }) }, 'text of invalid_credentials'],
    ];
    for (const [over, account, error] of cases) {
      const complete = core();
      const result = await submitOnboarding(api, form(over), cloud(account).c);
      expect(result).toEqual({ error, notice: null });
      expect(complete).not.toHaveBeenCalled();
    }
  });

  it('registers with the trimmed names, then completes, greets with the notice and restores', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const complete = core();
    const { c, calls } = cloud();
    const result = await submitOnboarding(api, form(), c);
    expect(c.account.registerCloudAccount).toHaveBeenCalledWith({ username: 'ana_dev', password: 'longpassword', language: 'en', name: 'Ana', user_alias: 'Ana' });
    expect(result).toEqual({ error: null, notice: 'Account @ana_dev registered successfully.' });
    expect(alert).toHaveBeenCalledWith('Account @ana_dev registered successfully.');
    expect(complete).toHaveBeenCalled();
    expect(api.showBubble).toHaveBeenLastCalledWith('Account @ana_dev registered successfully. Bobo is officially born and ready to be with you today.', 5_500);
    expect(calls).toEqual(['status', 'restore']);

    const login = cloud();
    expect(await submitOnboarding(api, form({ auth_mode: 'login' }), login.c)).toEqual({ error: null, notice: 'Login successful as @ana_dev.' });
    expect(login.c.account.checkUsernameAvailable).not.toHaveBeenCalled();
  });
});

describe('onboarding without a cloud', () => {
  it("speaks the newborn pet's greeting, the newest turn, after the new preferences are taken", async () => {
    const log: string[] = [];
    const local = {
      ...api,
      setConfig: (c: { language: string }) => log.push(`config ${c.language}`),
      playSound: (name: string) => log.push(`sound ${name}`),
      speak: (text: string, emotion: string) => log.push(`speak ${emotion}: ${text}`),
    } as unknown as ControllerApi;
    const turn = (id: number, content: string, emotion: string) => ({ id, role: 'assistant', content, emotion, created_at: '' });
    for (const [messages, spoken] of [
      [[turn(1, 'Older line', 'calm'), turn(2, 'Hi Ana, I am Bobo!', 'EXCITED')], ['sound receive', 'speak excited: Hi Ana, I am Bobo!']],
      [[], []],
    ] as const) {
      log.length = 0;
      const complete = core();
      complete.mockResolvedValueOnce({ ...(await complete()), recent_messages: [...messages] as never[] });
      complete.mockClear();
      expect(await submitOnboarding(local, form())).toEqual({ error: null, notice: null });
      expect(complete).toHaveBeenCalledTimes(1);
      expect(log).toEqual(['config en', ...spoken]);
    }
  });
});
