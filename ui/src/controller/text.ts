// The bilingual picker and the controller's own notices.
import type { AppConfig } from '../types/records';

type WithLanguage = Pick<AppConfig, 'language'> | null | undefined;

// English when the language is exactly "en", else Indonesian.
export function pickText(prefs: WithLanguage, id: string, en: string): string {
  return prefs?.language === 'en' ? en : id;
}

export function petNameOf(prefs: Pick<AppConfig, 'poddo_name'> | null | undefined): string {
  const name = (prefs?.poddo_name ?? '').trim();
  return name === '' ? 'Kivoro' : name;
}

export function userNameOf(prefs: Pick<AppConfig, 'user_name' | 'language'> | null | undefined): string {
  const name = (prefs?.user_name ?? '').trim();
  if (name !== '') return name;
  return pickText(prefs, 'teman', 'friend');
}

const fill = (text: string, name: string) => text.split('{name}').join(name);

export const NOTICES = {
  offline: {
    id: '{name} butuh internet. Selama offline, chat AI, suara, dan analisis file terbatas sampai koneksi kembali.',
    en: '{name} needs internet. While offline, AI chat, voice, and file analysis are limited until connection returns.',
  },
  backOnline: {
    id: 'Koneksi sudah kembali. {name} online lagi.',
    en: 'Connection is back. {name} is online again.',
  },
  flagLimited: {
    id: '{name} sedang dibatasi sementara oleh backend. Coba lagi sebentar lagi ya.',
    en: '{name} is temporarily limited by backend. Please try again shortly.',
  },
  evolved: {
    id: '{name} naik ke tier evolusi {n}. Style, animasi, bentuk, dan pola aktivitas baru terbuka.',
    en: '{name} evolved to tier {n}. New style, motion, and activity patterns unlocked.',
  },
  quickChat: {
    id: 'Chat cepat ke {name}...',
    en: 'Quick chat to {name}...',
  },
  offlineBadge: {
    id: 'Offline • Mode Terbatas',
    en: 'Offline • Limited Mode',
  },
} as const;

export function notice(prefs: AppConfig | null | undefined, key: keyof typeof NOTICES, extra: Record<string, string> = {}): string {
  const pair = NOTICES[key];
  let text = fill(pickText(prefs, pair.id, pair.en), petNameOf(prefs));
  for (const [k, v] of Object.entries(extra)) text = text.split(`{${k}}`).join(v);
  return text;
}

export interface FeatureFlags {
  openai_enabled?: boolean;
  tts_enabled?: boolean;
  status_message_en?: string | null;
  status_message_id?: string | null;
  [key: string]: unknown;
}

// The flags' own status message in the configured language, else the fixed notice.
export function flagNotice(prefs: AppConfig | null | undefined, flags: FeatureFlags | null | undefined): string {
  const own = prefs?.language === 'en' ? flags?.status_message_en : flags?.status_message_id;
  if (typeof own === 'string' && own.trim() !== '') return own;
  return notice(prefs, 'flagLimited');
}
