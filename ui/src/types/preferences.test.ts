import { describe, expect, it } from 'vitest';
import { defaultAppConfig } from './defaults';
import { preferencesArgs } from './preferences';

describe('preferencesArgs', () => {
  it('sends every preference under its command name', () => {
    const config = {
      ...defaultAppConfig(),
      language: 'en',
      user_name: 'Ana',
      user_about: 'likes tea',
      poddo_name: 'Bip',
      muted: true,
      sound_effects_enabled: false,
      voice_profile: 'robot_m1',
      personality_style: 'work',
      communication_style: 'formal',
      mic_input_device_id: 'mic-1',
      speaker_output_device_id: 'spk-2',
      output_volume: 0.4,
      speech_rate: 1.5,
      auto_start: true,
    };
    expect(preferencesArgs(config)).toEqual({
      language: 'en',
      userName: 'Ana',
      userAbout: 'likes tea',
      poddoName: 'Bip',
      muted: true,
      soundEffectsEnabled: false,
      voiceProfile: 'robot_m1',
      personalityStyle: 'work',
      communicationStyle: 'formal',
      micInputDeviceId: 'mic-1',
      speakerOutputDeviceId: 'spk-2',
      outputVolume: 0.4,
      speechRate: 1.5,
      autoStart: true,
    });
  });

  it('sends absent names as empty text and keeps volume and rate in range', () => {
    const args = preferencesArgs({ ...defaultAppConfig(), user_name: null, user_about: null, output_volume: 3, speech_rate: 0.1 });
    expect(args).toMatchObject({ userName: '', userAbout: '', outputVolume: 1, speechRate: 0.75 });
    const broken = preferencesArgs({ ...defaultAppConfig(), output_volume: Number.NaN, speech_rate: Number.POSITIVE_INFINITY });
    expect(broken).toMatchObject({ outputVolume: 1, speechRate: 1 });
  });
});
