// The voice flow's fixed notices, Indonesian first.
import { t, type Bilingual, type LanguageSource } from '../../types/language';

export const VOICE_TEXTS = {
  listening: { id: 'Aku lagi dengerin kamu...', en: 'I am listening to you...' },
  noSpeechToText: { id: 'Speech-to-text belum tersedia di perangkat ini.', en: 'Speech-to-text is not available on this device.' },
  notCaught: { id: 'Aku belum menangkap suaramu. Coba lagi lebih dekat ke mic ya.', en: 'I could not catch your voice. Please try again closer to the mic.' },
  localFallback: { id: 'Mic lokal cadangan sedang aktif.', en: 'Local mic fallback is active.' },
  cloudRecordingUnavailable: { id: 'Rekaman cloud tidak tersedia. Pindah ke mic lokal cadangan.', en: 'Cloud recording is unavailable. Switching to local mic fallback.' },
  micGone: { id: 'Mic yang dipilih sudah tidak tersedia. Aku pindah ke default sistem.', en: 'Selected mic is no longer available. I switched to system default.' },
  speakerGone: {
    id: 'Output speaker yang dipilih sudah tidak tersedia. Aku pindah ke default sistem.',
    en: 'Selected speaker output is no longer available. I switched to system default.',
  },
  recordingFailed: { id: 'Rekaman suara gagal.', en: 'Voice recording failed.' },
  transcriptionFailed: {
    id: 'Transkripsi suara gagal. Cek OPENAI_API_KEY dan koneksi internet, lalu coba lagi.',
    en: 'Voice transcription failed. Check OPENAI_API_KEY, internet connection, then try again.',
  },
  alwaysOnEnabled: { id: 'Mic selalu aktif sekarang menyala.', en: 'Always-on mic is now enabled.' },
  micDefault: { id: 'Mic: pakai default sistem.', en: 'Mic: using system default.' },
  micUpdated: { id: 'Input mic berhasil diperbarui.', en: 'Mic input updated successfully.' },
  speakerDefault: { id: 'Speaker: pakai default sistem.', en: 'Speaker: using system default.' },
  speakerUnsupported: {
    id: 'Browser/webview ini belum mendukung pemilihan output speaker. Pakai default sistem.',
    en: 'This browser/webview does not support selecting speaker output. Using system default.',
  },
  speakerFailed: {
    id: 'Output speaker tidak bisa dipakai. Pilih perangkat lain atau pakai default sistem.',
    en: 'Speaker output cannot be used. Please choose another device or use system default.',
  },
  speakerUpdated: { id: 'Output speaker berhasil diperbarui.', en: 'Speaker output updated successfully.' },
  micUnsupported: { id: 'Akses mikrofon belum didukung di perangkat ini.', en: 'Microphone access is not supported on this device.' },
  micPermissionActive: { id: 'Izin mikrofon aktif. Daftar perangkat sudah diperbarui.', en: 'Microphone permission is active. Device list has been refreshed.' },
  permissionHint: {
    id: 'Kalau tidak muncul prompt, buka System Settings > Privacy & Security > Microphone lalu izinkan Kivoro.',
    en: 'If no prompt appears, open System Settings > Privacy & Security > Microphone and allow Kivoro.',
  },
} as const satisfies Record<string, Bilingual<string>>;

export function voiceText(language: LanguageSource, key: keyof typeof VOICE_TEXTS): string {
  return t(VOICE_TEXTS[key], language);
}
