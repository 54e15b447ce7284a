// Finishing onboarding on the local core (the cloud account steps join here later).
import * as bridge from '../../bridge/core';
import { applyBootstrapPayload, type ControllerApi, type OnboardingForm } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import { pickText } from '../../types/language';
import { petNameOf } from '../../types/names';
import { preferencesArgs } from '../../types/preferences';
import type { AppConfig } from '../../types/records';

// The form as preferences; devices, volume, rate and launch at login keep their defaults.
function formPreferences(form: OnboardingForm): AppConfig {
  return {
    ...defaultAppConfig(),
    language: form.language,
    user_name: form.user_name,
    user_about: form.user_about,
    poddo_name: form.poddo_name,
    muted: form.muted,
    sound_effects_enabled: form.sound_effects_enabled,
    voice_profile: form.voice_profile,
    personality_style: form.personality_style,
    communication_style: form.communication_style,
  };
}

export async function submitOnboarding(
  api: ControllerApi,
  form: OnboardingForm,
): Promise<{ error: string | null; notice: string | null }> {
  try {
    const payload = await bridge.completeOnboarding(preferencesArgs(formPreferences(form)));
    const config = payload.config;
    applyBootstrapPayload(api, payload);
    api.setEmotion('excited');
    const name = petNameOf(config);
    api.showBubble(
      pickText(config, `${name} resmi lahir dan siap menemanimu hari ini.`, `${name} is officially born and ready to be with you today.`),
      5_500,
    );
    if (payload.recent_messages.length > 0) api.playSound('receive');
    api.track('onboarding_completed', {
      language: config.language,
      voice_profile: config.voice_profile,
      personality_style: config.personality_style,
    });
    return { error: null, notice: null };
  } catch (error) {
    console.error('Failed to complete onboarding', error);
    return {
      error: pickText(
        form.language,
        'Gagal menyelesaikan onboarding. Coba lagi sebentar lagi ya.',
        'Failed to complete onboarding. Please try again shortly.',
      ),
      notice: null,
    };
  }
}
