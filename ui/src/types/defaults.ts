// The preferences of a new pet, as the core seeds its settings row.
import { DEFAULT_PET_NAME } from './names';
import type { AppConfig } from './records';
import { DEFAULT_VOICE_PROFILE } from './voices';

export function defaultAppConfig(): AppConfig {
  return {
    language: 'id',
    muted: false,
    sound_effects_enabled: true,
    user_name: null,
    user_about: null,
    poddo_name: DEFAULT_PET_NAME,
    voice_profile: DEFAULT_VOICE_PROFILE,
    personality_style: 'balance',
    communication_style: 'casual',
    mic_input_device_id: null,
    speaker_output_device_id: null,
    output_volume: 1,
    speech_rate: 1,
    auto_start: false,
    onboarding_completed: false,
  };
}
