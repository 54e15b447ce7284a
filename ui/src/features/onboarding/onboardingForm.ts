// The onboarding form: its fields and limits, the checks of the main button, the record it
// submits, and the placement of the card in the window.
import type { OnboardingForm } from '../../controller/contracts';
import { clamp } from '../../types/numbers';
import { languageOf, t } from '../../types/language';
import { DEFAULT_PET_NAME } from '../../types/names';
import type { Language } from '../../types/records';
import { takeChars } from '../../types/text';

export const PERSONALITY_STYLES = ['work', 'heart', 'balance'] as const;
export const COMMUNICATION_STYLES = ['formal', 'casual', 'slang'] as const;

// Field limits in characters (code points).
export const LIMITS = {
  username: 24,
  password: 72,
  displayName: 36,
  about: 280,
  nickname: 36,
} as const;

export interface FormState {
  language: Language;
  authMode: 'register' | 'login';
  username: string;
  password: string;
  confirm: string;
  displayName: string;
  about: string;
  nickname: string;
  voice: string;
  personality: string;
  communication: string;
  muted: boolean;
  soundEffects: boolean;
}

export interface FormDefaults {
  defaultLanguage: string;
  defaultKivoroName: string;
  defaultVoiceProfile: string;
  defaultPersonalityStyle: string;
  defaultCommunicationStyle: string;
}

export function initialForm(d: FormDefaults): FormState {
  return {
    language: languageOf(d.defaultLanguage),
    authMode: 'register',
    username: '',
    password: '',
    confirm: '',
    displayName: '',
    about: '',
    nickname: d.defaultKivoroName,
    voice: d.defaultVoiceProfile,
    personality: d.defaultPersonalityStyle,
    communication: d.defaultCommunicationStyle,
    muted: false,
    soundEffects: true,
  };
}

// The name the texts use while the nickname is typed.
export function shownPetName(nickname: string, defaultName: string): string {
  return nickname.trim() || defaultName.trim() || DEFAULT_PET_NAME;
}

const USERNAME_RULE = /^[\p{L}\p{N}._]{3,24}$/u;

const CHECKS = {
  username: {
    id: 'Username harus 3-24 karakter dan hanya boleh huruf, angka, titik, atau underscore.',
    en: 'Username must be 3-24 chars and only use letters, numbers, dot, or underscore.',
  },
  password: { id: 'Password minimal 8 karakter.', en: 'Password must be at least 8 characters.' },
  confirm: { id: 'Konfirmasi password tidak cocok.', en: 'Password confirmation does not match.' },
} as const;

// The record of the main button, or the first failed account check.
export function submitRecord(form: FormState, requireAccount: boolean): { error: string } | { record: OnboardingForm } {
  const username = form.username.trim().toLowerCase();
  const say = (c: { id: string; en: string }) => ({ error: t(c, form.language) });
  if (requireAccount) {
    if (!USERNAME_RULE.test(username)) return say(CHECKS.username);
    if (Array.from(form.password).length < 8) return say(CHECKS.password);
    if (form.authMode === 'register' && form.confirm !== form.password) return say(CHECKS.confirm);
  }
  return {
    record: {
      language: form.language,
      user_name: takeChars(form.displayName.trim(), LIMITS.displayName),
      user_about: takeChars(form.about.trim(), LIMITS.about),
      poddo_name: takeChars(form.nickname.trim(), LIMITS.nickname) || DEFAULT_PET_NAME,
      muted: form.muted,
      sound_effects_enabled: form.soundEffects,
      voice_profile: form.voice,
      personality_style: form.personality,
      communication_style: form.communication,
      auth_mode: form.authMode,
      account_username: username,
      account_password: form.password,
    },
  };
}

export interface CardRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const CARD_MARGIN = 8;
export const INITIAL_CARD: CardRect = { x: 8, y: 8, width: 560, height: 760 };

export const CARD_MIN = { width: 360, height: 460 } as const;

// Whether the window has room for the smallest card and its margins.
export const holdsCard = (win: { width: number; height: number }): boolean =>
  win.width >= CARD_MIN.width + 2 * CARD_MARGIN && win.height >= CARD_MIN.height + 2 * CARD_MARGIN;

// The card within the window, keeping the margin; the minimum wins in a window too small.
export function fitCard(rect: CardRect, win: { width: number; height: number }, centre: boolean): CardRect {
  const m = CARD_MARGIN;
  const maxW = Math.max(CARD_MIN.width, Math.min(980, win.width - 2 * m));
  const maxH = Math.max(CARD_MIN.height, Math.min(920, win.height - 2 * m));
  const width = clamp(rect.width, CARD_MIN.width, maxW);
  const height = clamp(rect.height, CARD_MIN.height, maxH);
  let x = rect.x;
  let y = rect.y;
  if (centre) {
    x = Math.round((win.width - width) / 2);
    y = Math.round((win.height - height) / 2);
  }
  return {
    width,
    height,
    x: clamp(x, m, Math.max(m, win.width - width - m)),
    y: clamp(y, m, Math.max(m, win.height - height - m)),
  };
}
