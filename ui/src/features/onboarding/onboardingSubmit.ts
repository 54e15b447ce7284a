// Finishing onboarding: with a configured cloud, the account is registered or signed in
// first; then the local core completes onboarding and the cloud state is restored.
import * as bridge from '../../bridge/core';
import { applyBootstrapPayload, type CloudAccountCalls, type ControllerApi, type OnboardingForm } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import { withUiEmotion } from '../../types/emotions';
import { t } from '../../types/language';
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

// What onboarding needs of the cloud: the account calls with their codes and their texts.
export interface OnboardingCloud {
  isConfigured(): boolean;
  account: CloudAccountCalls;
  accountErrorText(code: string, language: string): string;
  refreshAccountStatus(api: ControllerApi): Promise<void>;
  restore(api: ControllerApi): Promise<void>;
}

type Step = { error: string } | { notice: string };

// Registers or signs in the account of the form; its notice, or the error that stops onboarding.
async function accountStep(cloud: OnboardingCloud, form: OnboardingForm): Promise<Step> {
  const lang = form.language;
  const username = form.account_username.trim().toLowerCase();
  const password = form.account_password;
  if (username === '' || password === '') return { error: t({ id: 'Username dan password wajib diisi.', en: 'Username and password are required.' }, lang) };
  if (form.auth_mode === 'register') {
    const check = await cloud.account.checkUsernameAvailable(username);
    if (check.ok && !check.available) return { error: cloud.accountErrorText('username_taken', lang) };
    const name = form.user_name.trim();
    const result = await cloud.account.registerCloudAccount({ username, password, language: lang, name: name || username, user_alias: name || null });
    if (!result.ok) return { error: cloud.accountErrorText(result.code, lang) };
    return { notice: t({ id: `Akun @${result.username} berhasil didaftarkan.`, en: `Account @${result.username} registered successfully.` }, lang) };
  }
  const result = await cloud.account.loginCloudAccount({ username, password });
  if (!result.ok) return { error: cloud.accountErrorText(result.code, lang) };
  return { notice: t({ id: `Login berhasil sebagai @${result.username}.`, en: `Login successful as @${result.username}.` }, lang) };
}

export function submitOnboardingWith(cloud: OnboardingCloud) {
  return (api: ControllerApi, form: OnboardingForm) => submitOnboarding(api, form, cloud);
}

export async function submitOnboarding(
  api: ControllerApi,
  form: OnboardingForm,
  cloud?: OnboardingCloud,
): Promise<{ error: string | null; notice: string | null }> {
  try {
    let notice: string | null = null;
    const withCloud = cloud?.isConfigured() === true;
    if (cloud && withCloud) {
      const step = await accountStep(cloud, form);
      if ('error' in step) return { error: step.error, notice: null };
      notice = step.notice;
      window.alert(notice);
      await cloud.refreshAccountStatus(api);
    }
    const payload = await bridge.completeOnboarding(preferencesArgs(formPreferences(form)));
    const config = payload.config;
    applyBootstrapPayload(api, payload);
    api.setEmotion('excited');
    const name = petNameOf(config);
    const born = t({ id: `${name} resmi lahir dan siap menemanimu hari ini.`, en: `${name} is officially born and ready to be with you today.` }, config);
    api.showBubble(notice ? `${notice} ${born}` : born, 5_500);
    // The newborn pet's greeting (the newest turn) is spoken in the new preferences.
    const greeting = payload.recent_messages.at(-1);
    if (greeting) {
      api.playSound('receive');
      const turn = withUiEmotion(greeting);
      api.speak(turn.content, turn.emotion);
    }
    api.track('onboarding_completed', {
      language: config.language,
      voice_profile: config.voice_profile,
      personality_style: config.personality_style,
    });
    if (cloud && withCloud) await cloud.restore(api);
    return { error: null, notice };
  } catch (error) {
    console.error('Failed to complete onboarding', error);
    return {
      error: t(
        {
          id: 'Gagal menyelesaikan onboarding. Coba lagi sebentar lagi ya.',
          en: 'Failed to complete onboarding. Please try again shortly.',
        },
        form.language,
      ),
      notice: null,
    };
  }
}
