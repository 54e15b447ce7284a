// Finishing onboarding on the local core (the cloud account steps join here later).
import { normalizeUiEmotion } from '../avatar/emotions';
import * as bridge from '../bridge/core';
import type { ControllerApi, OnboardingForm } from './contracts';
import { petNameOf, pickText } from './text';

export async function submitOnboarding(
  api: ControllerApi,
  form: OnboardingForm,
): Promise<{ error: string | null; notice: string | null }> {
  try {
    const payload = await bridge.completeOnboarding({
      language: form.language,
      userName: form.user_name,
      userAbout: form.user_about,
      poddoName: form.poddo_name,
      muted: form.muted,
      soundEffectsEnabled: form.sound_effects_enabled,
      voiceProfile: form.voice_profile,
      personalityStyle: form.personality_style,
      communicationStyle: form.communication_style,
      micInputDeviceId: null,
      speakerOutputDeviceId: null,
      outputVolume: 1,
      speechRate: 1,
      autoStart: false,
    });
    const config = payload.config;
    api.setSettings(payload.settings);
    api.setConfig(config);
    api.setProfile(payload.profile);
    api.setMessages(payload.recent_messages.map((m) => ({ ...m, emotion: normalizeUiEmotion(m.emotion) })));
    api.setOnboardingNeeded(payload.onboarding_needed);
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
        { language: form.language },
        'Gagal menyelesaikan onboarding. Coba lagi sebentar lagi ya.',
        'Failed to complete onboarding. Please try again shortly.',
      ),
      notice: null,
    };
  }
}
