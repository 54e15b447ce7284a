import { describe, expect, it } from 'vitest';
import { defaultAppConfig } from '../types/defaults';
import type { BootstrapPayload } from '../types/records';
import { applyBootstrapPayload, type ControllerApi } from './contracts';

describe('applyBootstrapPayload', () => {
  it('sets settings, preferences, profile, messages with emotion words, then the onboarding flag', () => {
    const calls: Array<[string, unknown]> = [];
    const record = (name: string) => (value: unknown) => calls.push([name, value]);
    const api = {
      setSettings: record('settings'),
      setConfig: record('config'),
      setProfile: record('profile'),
      setMessages: record('messages'),
      setOnboardingNeeded: record('onboarding'),
    } as unknown as ControllerApi;
    const payload = {
      settings: { width: 240 },
      config: defaultAppConfig(),
      profile: { level: 2 },
      recent_messages: [{ id: 1, role: 'assistant', content: 'hi', emotion: 'I am so happy', created_at: '' }],
      onboarding_needed: true,
    } as unknown as BootstrapPayload;
    applyBootstrapPayload(api, payload);
    expect(calls.map(([name]) => name)).toEqual(['settings', 'config', 'profile', 'messages', 'onboarding']);
    expect(calls[3][1]).toEqual([{ id: 1, role: 'assistant', content: 'hi', emotion: 'happy', created_at: '' }]);
    expect(calls[4][1]).toBe(true);
  });
});
