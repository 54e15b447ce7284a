// The option labels and fixed notices of the settings screen, Indonesian first.
import type { Bilingual } from '../../types/language';
import { NOTICES } from '../../types/notices';
import { VOICE_LABELS, VOICE_PROFILES } from '../../types/voices';

export interface Choice {
  value: string;
  label: Bilingual<string>;
}

export const LANGUAGE_CHOICES: Choice[] = [
  { value: 'id', label: { id: 'Bahasa Indonesia', en: 'Indonesian' } },
  { value: 'en', label: { id: 'Inggris', en: 'English' } },
];

export const VOICE_CHOICES: Choice[] = VOICE_PROFILES.map((value) => ({ value, label: VOICE_LABELS[value] }));

export const PERSONALITY_CHOICES: Choice[] = [
  { value: 'work', label: { id: 'Teman Kerja', en: 'Work Buddy' } },
  { value: 'heart', label: { id: 'Teman Curhat', en: 'Heart Buddy' } },
  { value: 'balance', label: { id: 'Seimbang', en: 'Balanced' } },
];

export const COMMUNICATION_CHOICES: Choice[] = [
  { value: 'formal', label: { id: 'Formal', en: 'Formal' } },
  { value: 'casual', label: { id: 'Santai', en: 'Casual' } },
  { value: 'slang', label: { id: 'Slang', en: 'Slang' } },
];

export const FEEDBACK_CATEGORIES: Choice[] = [
  { value: 'general', label: { id: 'Umum', en: 'General' } },
  { value: 'bug', label: { id: 'Bug', en: 'Bug' } },
  { value: 'feature', label: { id: 'Fitur Baru', en: 'Feature Request' } },
  { value: 'ux', label: { id: 'UI/UX', en: 'UI/UX' } },
  { value: 'voice', label: { id: 'Voice/TTS', en: 'Voice/TTS' } },
];

export const SETTINGS_NOTICES = {
  saved: NOTICES.saved,
  saveFailed: NOTICES.saveFailed,
  savingDisplayName: { id: 'Menyimpan panggilan kamu...', en: 'Saving your display name...' },
  savingAbout: { id: 'Menyimpan profil kamu...', en: 'Saving your profile summary...' },
  savingPetName: { id: 'Menyimpan nama {name}...', en: 'Saving {name} name...' },
  previewPlaying: { id: 'Memutar preview suara...', en: 'Playing voice preview...' },
  previewPlayed: { id: 'Preview suara diputar', en: 'Voice preview played' },
  ttsOff: { id: 'Output suara sedang dimatikan sementara dari backend.', en: 'Voice output is temporarily disabled by backend.' },
  feedbackShort: { id: 'Masukan minimal 5 karakter.', en: 'Feedback must be at least 5 characters.' },
  feedbackSending: { id: 'Mengirim masukan...', en: 'Sending feedback...' },
  feedbackSent: { id: 'Masukan terkirim, terima kasih.', en: 'Feedback sent, thank you.' },
  feedbackFailed: { id: 'Gagal mengirim masukan. Coba lagi sebentar.', en: 'Failed to send feedback. Please try again shortly.' },
  feedbackCloudOff: { id: 'Cloud belum aktif, jadi masukan belum bisa dikirim.', en: 'Cloud is not enabled yet, so feedback cannot be sent.' },
  updatesOff: {
    id: 'Update tidak tersedia di build ini: build ini dibuat tanpa kunci untuk memeriksa versi baru.',
    en: 'Updates are not available in this build: it was made without the key that checks new versions.',
  },
  cloudOff: {
    id: 'Cloud belum aktif di build ini, jadi progress tersimpan di komputer ini saja. Pakai backup untuk memindahkannya.',
    en: 'Cloud is not enabled in this build, so progress stays on this computer. Use a backup to move it.',
  },
} as const satisfies Record<string, Bilingual<string>>;

// A device choice as the callbacks take it: the system default ("", "default",
// "communications") is none.
export function deviceChoice(value: string): string | null {
  const id = value.trim();
  return id === '' || id === 'default' || id === 'communications' ? null : id;
}
