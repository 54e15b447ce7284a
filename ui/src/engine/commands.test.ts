import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { PreferencesForm } from '../types/commands';
import { browserEngine } from './index';
import { STORAGE_KEY } from './state';
import { FakeClock, installFakeClock, iso, storeState, storedState, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);
let clock: FakeClock;

beforeEach(() => {
  localStorage.clear();
  clock = installFakeClock(T0);
});
afterEach(uninstallFakes);

function form(edit: Partial<PreferencesForm> = {}): PreferencesForm {
  return {
    language: 'en',
    userName: '  Maya ',
    userAbout: '  I build robots  ',
    poddoName: 'Bolt',
    muted: false,
    soundEffectsEnabled: true,
    voiceProfile: 'robot_m1',
    personalityStyle: 'playful',
    communicationStyle: 'formal',
    micInputDeviceId: '  ',
    speakerOutputDeviceId: 'spk-1',
    outputVolume: 0.4,
    speechRate: 3,
    autoStart: true,
    ...edit,
  };
}

describe('onboarding and preferences', () => {
  it('stores normalised preferences and greets in English', async () => {
    const payload = await browserEngine.completeOnboarding(form());
    expect(payload.onboarding_needed).toBe(false);
    expect(payload.config).toMatchObject({
      language: 'en',
      user_name: 'Maya',
      user_about: 'I build robots',
      poddo_name: 'Bolt',
      personality_style: 'heart',
      communication_style: 'formal',
      mic_input_device_id: null,
      speaker_output_device_id: 'spk-1',
      output_volume: 0.4,
      speech_rate: 2.4,
      auto_start: true,
      onboarding_completed: true,
    });
    expect(payload.recent_messages).toEqual([
      {
        id: T0,
        role: 'assistant',
        emotion: 'excited',
        created_at: iso(T0),
        content:
          'Hi Maya, I am Bolt. YOUR LIVING AI FRIEND ON DESKTOP. I was born today, and I have feelings too. You can ' +
          'talk with me anytime by voice or text for heart-to-heart chats, focused work, brainstorming, and daily ' +
          'support. I will keep learning and become more personal every day with voice Robot Male A (warm & ' +
          'friendly), personality heart, and communication style formal. I already know your context: I build robots.',
      },
    ]);
  });

  it('greets in Indonesian with the defaults for a blank name and an unknown voice', async () => {
    const payload = await browserEngine.completeOnboarding(
      form({ language: 'id', userName: ' ', userAbout: null, poddoName: 'poddo', voiceProfile: 'robot_x1', personalityStyle: 'x', communicationStyle: 'x' }),
    );
    expect(payload.recent_messages[0].content).toBe(
      'Halo teman, aku Kivoro. YOUR LIVING AI FRIEND ON DESKTOP. Aku baru lahir hari ini, dan aku juga punya ' +
        'perasaan. Kamu bisa ngobrol denganku kapan saja lewat suara atau teks untuk curhat, bantu kerja, ' +
        'brainstorming, dan nemenin hari kamu. Aku akan terus belajar dan jadi makin personal setiap hari dengan ' +
        'suara Robot Netral (kecil & playful), gaya balance, dan gaya komunikasi casual.',
    );
  });

  it('updates preferences without a greeting or the onboarding flag', async () => {
    clock.advance(5000);
    const config = await browserEngine.updatePreferences(form({ speechRate: Number.NaN }));
    expect(config).toMatchObject({ user_name: 'Maya', speech_rate: 1, onboarding_completed: false });
    const saved = storedState();
    expect(saved.recent_messages).toEqual([]);
    expect(saved.onboarding_needed).toBe(true);
    expect(saved.settings.updated_at).toBe(iso(T0 + 5000));
  });
});

describe('profile effects', () => {
  const withNeeds = (energy: number, extra: Record<string, number> = {}) =>
    storeState(T0, (s) => {
      s.profile.energy = energy;
      s.profile.conversation_count = 5;
      s.profile.bond_level = 30;
      Object.assign(s.profile, extra);
    });

  it.each([
    ['a success with energy 30 at 60', 60, { success: true, energyGain: 30 }, 90, 'excited', 30, 0],
    ['a success that stays below 70', 20, { success: true, energyGain: 10, xpGain: 5, bondGain: 2 }, 30, 'happy', 32, 5],
    ['a success with gains above their caps', 10, { success: true, energyGain: 55, xpGain: 500, bondGain: 50 }, 50, 'happy', 50, 60],
    ['a failure at energy 0', 0, { success: false, energyGain: 30 }, 0, 'sad', 30, 0],
    ['a failure at energy 40', 40, { success: false }, 39, 'sad', 30, 0],
  ])('challenge outcome: %s', async (_name, energy, outcome, newEnergy, mood, bond, xp) => {
    withNeeds(energy);
    const profile = await browserEngine.applyChallengeOutcome(outcome);
    expect(profile).toMatchObject({ energy: newEnergy, mood, bond_level: bond });
    // 180 XP on level 1 is level 2 with 60.
    expect(profile.level_xp).toBe(xp);
    expect(profile.last_hunger_at).toBe(iso(T0));
  });

  it.each([
    ['a large loss is limited to 12', -20, null, 18, 'idle'],
    ['a gain is limited to 8', 8.6, 'angry', 38, 'angry'],
    ['no change keeps the bond and takes any mood word', 0, ' whatever ', 30, 'whatever'],
  ])('reaction penalty: %s', async (_name, bondDelta, moodOverride, bond, mood) => {
    withNeeds(80);
    const profile = await browserEngine.applyCompanionReactionPenalty({ bondDelta, moodOverride });
    expect([profile.bond_level, profile.mood]).toEqual([bond, mood]);
  });

  it('holds cloud counters to the largest the core takes', async () => {
    withNeeds(80);
    const profile = await browserEngine.mergeCloudProfileProgress({ level: 1e308, conversationCount: 1e308, activeDays: 1e12 });
    expect(profile).toMatchObject({ level: 2_000_000_000, conversation_count: 2_000_000_000, active_days: 2_000_000_000 });
  });

  it('answers null for a cloud merge with nothing usable and touches nothing', async () => {
    expect(await browserEngine.mergeCloudProfileProgress({ mood: '   ', level: Number.NaN })).toBeNull();
    expect(localStorage.getItem(STORAGE_KEY)).toBeNull();
  });

  it('overwrites the given cloud values with their clamps and re-levels', async () => {
    withNeeds(80, { hunger: 70 });
    clock.advance(60_000);
    const profile = await browserEngine.mergeCloudProfileProgress({
      level: 0,
      levelXp: 130.4,
      bondLevel: 250,
      activeDays: 0,
      energy: -5,
      mood: ' calm ',
    });
    expect(profile).toMatchObject({
      level: 2,
      level_xp: 10,
      bond_level: 100,
      active_days: 1,
      energy: 0,
      hunger: 70,
      conversation_count: 5,
      mood: 'calm',
      last_energy_at: iso(T0 + 60_000),
    });
  });
});

describe('window and launch at login', () => {
  it('stores the window state, the always-on-top flag and the launch-at-login switch', async () => {
    await browserEngine.captureWindowState({ alwaysOnTop: false, scale: 1.25, opacity: 0.8 });
    expect(storedState().settings).toMatchObject({ always_on_top: false, scale: 1.25, opacity: 0.8 });
    await browserEngine.updateAlwaysOnTop(true);
    expect(storedState().settings.always_on_top).toBe(true);
    expect(await browserEngine.readAutoStart()).toBe(false);
    expect(await browserEngine.setAutoStart(true)).toBe(true);
    expect(await browserEngine.readAutoStart()).toBe(true);
    expect((await browserEngine.bootstrapBexo()).config.auto_start).toBe(true);
  });

  it('resets to the defaults with onboarding needed', async () => {
    await browserEngine.completeOnboarding(form());
    const payload = await browserEngine.resetLocalAccount();
    expect(payload.onboarding_needed).toBe(true);
    expect(payload.config.user_name).toBeNull();
    expect(payload.recent_messages).toEqual([]);
    expect(storedState().config.onboarding_completed).toBe(false);
  });
});
