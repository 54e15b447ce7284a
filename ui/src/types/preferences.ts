// The stored preferences as the arguments of the preference commands.
import type { PreferencesForm } from './commands';
import { finiteIn } from './numbers';
import type { AppConfig } from './records';

export const OUTPUT_VOLUME_RANGE = { min: 0, max: 1 } as const;
export const SPEECH_RATE_RANGE = { min: 0.75, max: 2.4 } as const;

export function outputVolumeOf(value: unknown): number {
  return finiteIn(value, OUTPUT_VOLUME_RANGE.min, OUTPUT_VOLUME_RANGE.max, 1);
}

export function speechRateOf(value: unknown): number {
  return finiteIn(value, SPEECH_RATE_RANGE.min, SPEECH_RATE_RANGE.max, 1);
}

// The fourteen preference values as the core takes them.
export function preferencesArgs(c: AppConfig): PreferencesForm {
  return {
    language: c.language,
    userName: c.user_name ?? '',
    userAbout: c.user_about ?? '',
    poddoName: c.poddo_name,
    muted: c.muted,
    soundEffectsEnabled: c.sound_effects_enabled,
    voiceProfile: c.voice_profile,
    personalityStyle: c.personality_style,
    communicationStyle: c.communication_style,
    micInputDeviceId: c.mic_input_device_id,
    speakerOutputDeviceId: c.speaker_output_device_id,
    outputVolume: outputVolumeOf(c.output_volume),
    speechRate: speechRateOf(c.speech_rate),
    autoStart: Boolean(c.auto_start),
  };
}
