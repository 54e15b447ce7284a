import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { KivoroShell } from '../shell/shell';
import * as bridge from './core';
import type { CoreTwins, PreferencesForm } from '../types/commands';

type Handler = (args: Record<string, unknown> | undefined) => unknown;

// A shell whose invoke answers from a table of handlers and records every call.
function installShell(handlers: Record<string, Handler> = {}) {
  const calls: Array<{ name: string; args: Record<string, unknown> | undefined }> = [];
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push({ name, args });
    const handler = handlers[name];
    if (!handler) return null;
    return handler(args);
  });
  const api: KivoroShell = {
    invoke: invoke as unknown as KivoroShell['invoke'],
    listen: async () => () => {},
  };
  window.__KIVORO_SHELL__ = api;
  return { calls, invoke };
}

function fakeTwins(): CoreTwins {
  const fail = () => Promise.reject(new Error('not used'));
  return {
    bootstrapBexo: vi.fn(fail),
    exportLocalBackup: vi.fn(fail),
    importLocalBackup: vi.fn(fail),
    completeOnboarding: vi.fn(fail),
    updatePreferences: vi.fn(async () => ({}) as never),
    applyChallengeOutcome: vi.fn(async () => ({}) as never),
    applyCompanionReactionPenalty: vi.fn(async () => ({}) as never),
    mergeCloudProfileProgress: vi.fn(async () => null),
    performPetAction: vi.fn(fail),
    generateProactiveEvent: vi.fn(fail),
    captureWindowState: vi.fn(async () => undefined),
    updateAlwaysOnTop: vi.fn(async () => undefined),
    resetLocalAccount: vi.fn(fail),
    sendChatMessage: vi.fn(async () => ({ reply: null, profile: null, remembered: false }) as never),
    setAutoStart: vi.fn(async (on: boolean) => on),
    readAutoStart: vi.fn(async () => true),
  };
}

const basePrefs: PreferencesForm = {
  language: 'en',
  userName: 'Ana',
  userAbout: null,
  poddoName: 'Kivoro',
  muted: false,
  soundEffectsEnabled: true,
  voiceProfile: 'robot_f1',
  personalityStyle: 'balance',
  communicationStyle: 'casual',
  micInputDeviceId: null,
  speakerOutputDeviceId: null,
  outputVolume: 1,
  speechRate: 1,
  autoStart: false,
};

beforeEach(() => {
  bridge.setTwinsForTesting(fakeTwins());
});

afterEach(() => {
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  bridge.setTwinsForTesting(null);
  vi.useRealTimers();
});

describe('preference shaping', () => {
  it.each<{ label: string; change: Partial<Record<keyof PreferencesForm, unknown>>; sent: Record<string, unknown> }>([
    { label: 'speech rate above the range', change: { speechRate: 3 }, sent: { speechRate: 2.4 } },
    { label: 'speech rate below the range', change: { speechRate: 0.2 }, sent: { speechRate: 0.75 } },
    { label: 'speech rate not a number', change: { speechRate: 'fast' }, sent: { speechRate: 1 } },
    { label: 'speech rate NaN', change: { speechRate: Number.NaN }, sent: { speechRate: 1 } },
    { label: 'volume infinite', change: { outputVolume: Number.POSITIVE_INFINITY }, sent: { outputVolume: 1 } },
    { label: 'volume negative', change: { outputVolume: -0.4 }, sent: { outputVolume: 0 } },
    { label: 'volume kept unrounded', change: { outputVolume: 0.37 }, sent: { outputVolume: 0.37 } },
    { label: 'device id trimmed', change: { micInputDeviceId: '  mic-1  ' }, sent: { micInputDeviceId: 'mic-1' } },
    { label: 'blank device id', change: { speakerOutputDeviceId: '   ' }, sent: { speakerOutputDeviceId: null } },
    { label: 'absent device id', change: { micInputDeviceId: undefined }, sent: { micInputDeviceId: null } },
    { label: 'long device id', change: { micInputDeviceId: 'x'.repeat(300) }, sent: { micInputDeviceId: 'x'.repeat(240) } },
    { label: 'auto start forced to a boolean', change: { autoStart: 'yes' }, sent: { autoStart: true } },
    { label: 'auto start absent', change: { autoStart: undefined }, sent: { autoStart: false } },
    { label: 'names passed unchanged', change: { userName: '  Ana  ', poddoName: '' }, sent: { userName: '  Ana  ', poddoName: '' } },
  ])('$label', async ({ change, sent }) => {
    const { calls } = installShell({ update_preferences: () => ({ language: 'en' }) });
    await bridge.updatePreferences({ ...basePrefs, ...change } as PreferencesForm);
    expect(calls).toHaveLength(1);
    expect(calls[0].name).toBe('update_preferences');
    expect(calls[0].args).toMatchObject(sent);
  });

  it('sends the fourteen keys and leaves undefined ones out', async () => {
    const { calls } = installShell();
    await bridge.completeOnboarding({ ...basePrefs, userAbout: undefined });
    const keys = Object.keys(calls[0].args ?? {});
    expect(calls[0].name).toBe('complete_onboarding');
    expect(keys).not.toContain('userAbout');
    expect(keys).toHaveLength(13);
  });

  it('hands the same shaped values to the twin without the shell', async () => {
    const twins = fakeTwins();
    bridge.setTwinsForTesting(twins);
    await bridge.updatePreferences({ ...basePrefs, speechRate: 9, micInputDeviceId: ' m ' });
    expect(twins.updatePreferences).toHaveBeenCalledWith(expect.objectContaining({ speechRate: 2.4, micInputDeviceId: 'm' }));
  });
});

describe('challenge outcome and reaction penalty shaping', () => {
  it.each<{ given: Record<string, unknown>; sent: Record<string, unknown> }>([
    { given: { success: true, energyGain: 55 }, sent: { success: true, energyGain: 40, xpGain: 0, bondGain: 0 } },
    { given: { success: true, bondGain: -3 }, sent: { success: true, energyGain: 0, xpGain: 0, bondGain: 0 } },
    { given: { success: false }, sent: { success: false, energyGain: 0, xpGain: 0, bondGain: 0 } },
    { given: { success: 1, xpGain: 179.5, energyGain: 39.5 }, sent: { success: true, energyGain: 40, xpGain: 180, bondGain: 0 } },
    { given: { success: true, xpGain: 500, bondGain: Number.NaN }, sent: { success: true, energyGain: 0, xpGain: 180, bondGain: 0 } },
  ])('challenge $given', async ({ given, sent }) => {
    const { calls } = installShell();
    await bridge.applyChallengeOutcome(given as never);
    expect(calls[0]).toEqual({ name: 'apply_challenge_outcome', args: sent });
  });

  it.each<{ given: Record<string, unknown>; sent: Record<string, unknown> }>([
    { given: { bondDelta: -20 }, sent: { bondDelta: -12, moodOverride: null } },
    { given: { bondDelta: 8.6, moodOverride: 'angry' }, sent: { bondDelta: 8, moodOverride: 'angry' } },
    { given: { bondDelta: -1.5 }, sent: { bondDelta: -1, moodOverride: null } },
    { given: { bondDelta: 0 }, sent: { bondDelta: 0, moodOverride: null } },
    { given: {}, sent: { bondDelta: 0, moodOverride: null } },
  ])('penalty $given', async ({ given, sent }) => {
    const { calls } = installShell();
    await bridge.applyCompanionReactionPenalty(given);
    expect(calls[0]).toEqual({ name: 'apply_companion_reaction_penalty', args: sent });
  });
});

describe('cloud progress merge', () => {
  it('sends nothing and answers null when no value counts', async () => {
    const { calls } = installShell();
    for (const cloud of [{ mood: '   ' }, {}, { level: Number.NaN, energy: Number.POSITIVE_INFINITY, mood: null }]) {
      expect(await bridge.mergeCloudProfileProgress(cloud)).toBeNull();
    }
    expect(calls).toHaveLength(0);
  });

  it.each<{ given: Record<string, unknown>; sent: Record<string, unknown> }>([
    { given: { level: 0 }, sent: { level: 1 } },
    { given: { levelXp: -4, conversationCount: 12.5, activeDays: 0 }, sent: { levelXp: 0, conversationCount: 13, activeDays: 1 } },
    { given: { bondLevel: 100.4, hunger: -2, energy: 250 }, sent: { bondLevel: 100, hunger: 0, energy: 100 } },
    { given: { mood: '  happy ', level: 'ten' }, sent: { mood: 'happy' } },
    // Nothing the core would refuse as no 32-bit number.
    {
      given: { level: 1e308, levelXp: 5e9, conversationCount: 1e12, activeDays: 4_294_967_296 },
      sent: { level: 2_000_000_000, levelXp: 2_000_000_000, conversationCount: 2_000_000_000, activeDays: 2_000_000_000 },
    },
  ])('$given', async ({ given, sent }) => {
    const { calls } = installShell({ merge_cloud_profile_progress: () => ({ level: 1 }) });
    expect(await bridge.mergeCloudProfileProgress(given as never)).toEqual({ level: 1 });
    expect(calls).toEqual([{ name: 'merge_cloud_profile_progress', args: sent }]);
  });

  it('lets the twin shape the raw values without the shell', async () => {
    const twins = fakeTwins();
    bridge.setTwinsForTesting(twins);
    await bridge.mergeCloudProfileProgress({ level: 0, mood: ' ' });
    expect(twins.mergeCloudProfileProgress).toHaveBeenCalledWith({ level: 0, mood: ' ' });
  });
});

describe('chat time-out', () => {
  it('rejects with the time-out text and drops the late reply', async () => {
    vi.useFakeTimers();
    let answer: (value: unknown) => void = () => {};
    installShell({ send_chat_message: () => new Promise((resolve) => (answer = resolve)) });
    const call = bridge.sendChatMessage('hello');
    const outcome = call.then(
      (value) => ({ ok: true, value }),
      (error: Error) => ({ ok: false, error: error.message }),
    );
    await vi.advanceTimersByTimeAsync(24_999);
    answer({ reply: 'late' });
    await vi.advanceTimersByTimeAsync(0);
    expect(await outcome).toEqual({ ok: true, value: { reply: 'late' } });

    let never: (value: unknown) => void = () => {};
    installShell({ send_chat_message: () => new Promise((resolve) => (never = resolve)) });
    const late = bridge.sendChatMessage('hello').then(
      () => 'resolved',
      (error: Error) => error.message,
    );
    await vi.advanceTimersByTimeAsync(25_000);
    never({ reply: 'too late' });
    expect(await late).toBe('send_chat_message timed out after 25000ms');
  });

  it('clears its timer whichever way the call ends', async () => {
    vi.useFakeTimers();
    installShell({ ok: () => 1, bad: () => Promise.reject('database is locked') });
    await expect(bridge.invokeWithTimeout('ok', {}, 1000)).resolves.toBe(1);
    await expect(bridge.invokeWithTimeout('bad', {}, 1000)).rejects.toBe('database is locked');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('sends an empty attachment list when none is given', async () => {
    const { calls } = installShell({ send_chat_message: () => ({}) });
    await bridge.sendChatMessage('hi', undefined, 'en');
    expect(calls[0].args).toEqual({ message: 'hi', attachments: [], languageOverride: 'en' });
  });
});

describe('speech and transcription', () => {
  it('answer null in a plain browser without reaching any engine', async () => {
    const twins = fakeTwins();
    bridge.setTwinsForTesting(twins);
    expect(await bridge.synthesizeSpeech({ text: 'hi', language: 'en', voiceProfile: 'robot_f1' })).toEqual({ audio: null, noService: false });
    expect(await bridge.transcribeAudio({ audioBase64: 'AA==', mimeType: 'audio/webm', language: 'en' })).toBeNull();
    for (const fn of Object.values(twins)) expect(fn).not.toHaveBeenCalled();
  });

  it.each([
    ['status=500 body=oops', false],
    ['cloud tts unavailable', true],
  ])('turns the synthesis failure %j into no audio, telling a missing service: %s', async (failure, noService) => {
    installShell({ synthesize_speech: () => Promise.reject(failure) });
    expect(await bridge.synthesizeSpeech({ text: 'hi', language: 'en', voiceProfile: 'robot_f1' })).toEqual({ audio: null, noService });
  });

  it.each<{ label: string; failure: unknown; message: string }>([
    { label: 'an error text', failure: 'status=401 body=no key', message: 'status=401 body=no key' },
    { label: 'an Error', failure: new Error('network down'), message: 'network down' },
    { label: 'an object with a message', failure: { message: 'bad audio' }, message: 'bad audio' },
    { label: 'nothing useful', failure: undefined, message: 'transcribe_audio failed' },
  ])('raises a transcription failure carrying $label', async ({ failure, message }) => {
    installShell({ transcribe_audio: () => Promise.reject(failure) });
    await expect(bridge.transcribeAudio({ audioBase64: 'AA==', mimeType: 'audio/webm', language: 'id' })).rejects.toThrow(
      new Error(message),
    );
  });
});

describe('launch at login', () => {
  it('switches, then answers what the plugin reports', async () => {
    const { calls } = installShell({ 'plugin:autostart|is_enabled': () => true });
    expect(await bridge.setAutoStart(true)).toEqual({ enabled: true, refusal: null });
    expect(calls.map((c) => c.name)).toEqual(['plugin:autostart|enable', 'plugin:autostart|is_enabled']);
  });

  it.each<{ label: string; failure: unknown; enabledAfter: () => unknown; answer: bridge.AutoStartAnswer }>([
    {
      label: 'a refusal text, then off',
      failure: 'launch at login starts an installed Kivoro, and this copy runs from the build folder /b',
      enabledAfter: () => false,
      answer: { enabled: false, refusal: 'launch at login starts an installed Kivoro, and this copy runs from the build folder /b' },
    },
    { label: 'an Error, still on', failure: new Error('cannot remove /x: busy'), enabledAfter: () => true, answer: { enabled: true, refusal: 'cannot remove /x: busy' } },
    { label: 'nothing useful, no reading', failure: undefined, enabledAfter: () => Promise.reject('not available'), answer: { enabled: false, refusal: '' } },
  ])('keeps the refusal and the reading after it: $label', async ({ failure, enabledAfter, answer }) => {
    installShell({
      'plugin:autostart|enable': () => Promise.reject(failure),
      'plugin:autostart|disable': () => Promise.reject(failure),
      'plugin:autostart|is_enabled': enabledAfter,
    });
    expect(await bridge.setAutoStart(!answer.enabled)).toEqual(answer);
  });

  it('reads false on any failure', async () => {
    installShell({
      'plugin:autostart|disable': () => Promise.reject('not available'),
      'plugin:autostart|is_enabled': () => Promise.reject('not available'),
    });
    expect(await bridge.setAutoStart(false)).toEqual({ enabled: false, refusal: 'not available' });
    expect(await bridge.readAutoStart()).toBe(false);
  });

  it('uses the engine without the shell', async () => {
    expect(await bridge.setAutoStart(true)).toEqual({ enabled: true, refusal: null });
    expect(await bridge.readAutoStart()).toBe(true);
  });
});

describe('core errors and results', () => {
  it('rejects with the core text unchanged and returns results as they come', async () => {
    installShell({
      import_local_backup: () => Promise.reject('backup checksum mismatch'),
      perform_pet_action: (args) => ({ echo: args }),
    });
    await expect(bridge.importLocalBackup('KIVORO_BACKUP::x')).rejects.toBe('backup checksum mismatch');
    expect(await bridge.performPetAction('feed')).toEqual({ echo: { action: 'feed' } });
    expect(await bridge.captureWindowState({ alwaysOnTop: true, scale: 1, opacity: 1 })).toBeUndefined();
  });

  it('decides shell presence on each call', async () => {
    const twins = fakeTwins();
    bridge.setTwinsForTesting(twins);
    await bridge.updateAlwaysOnTop(false);
    expect(twins.updateAlwaysOnTop).toHaveBeenCalledWith(false);
    const { calls } = installShell();
    await bridge.updateAlwaysOnTop(true);
    expect(calls).toEqual([{ name: 'update_always_on_top', args: { alwaysOnTop: true } }]);
  });
});
