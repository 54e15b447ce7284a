// The microphone's failures in the pet's words, by the error's name, Indonesian first.
import { t, type Bilingual, type LanguageSource } from '../../types/language';

const DENIED: Bilingual<string> = {
  id: 'Izin mikrofon ditolak. Aktifkan akses mic untuk Kivoro di pengaturan sistem/browser.',
  en: 'Microphone permission is denied. Enable mic access for Kivoro in system/browser settings.',
};
const BUSY: Bilingual<string> = {
  id: 'Mikrofon sedang dipakai atau tidak tersedia. Tutup aplikasi lain yang memakai mic lalu coba lagi.',
  en: 'Microphone is busy or unavailable. Close other apps using the mic and try again.',
};
const CONSTRAINTS: Bilingual<string> = {
  id: 'Pengaturan mic tidak cocok dengan perangkat yang dipilih. Pilih perangkat lain ya.',
  en: 'Mic constraints do not match the selected device. Please choose another one.',
};

const ROWS: ReadonlyArray<{ names: readonly string[]; chosen: Bilingual<string>; none: Bilingual<string> }> = [
  { names: ['notallowederror', 'securityerror'], chosen: DENIED, none: DENIED },
  {
    names: ['notfounderror', 'devicesnotfounderror'],
    chosen: { id: 'Mikrofon yang dipilih tidak ditemukan. Aku akan pindah ke default sistem.', en: 'Selected microphone was not found. I will switch to system default.' },
    none: { id: 'Tidak ada perangkat mikrofon yang terdeteksi.', en: 'No microphone device was detected.' },
  },
  { names: ['notreadableerror', 'trackstarterror'], chosen: BUSY, none: BUSY },
  { names: ['overconstrainederror', 'constraintnotsatisfiederror'], chosen: CONSTRAINTS, none: CONSTRAINTS },
];

const OTHER = {
  chosen: { id: 'Mikrofon yang dipilih tidak bisa diakses. Pilih perangkat mic lain ya.', en: 'Selected microphone is not accessible. Please choose another mic device.' },
  none: { id: 'Mikrofon tidak bisa diakses. Cek izin mikrofon lalu coba lagi.', en: 'Microphone is not accessible. Check microphone permission and try again.' },
};

export function errorName(error: unknown): string {
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : '';
  return typeof name === 'string' ? name.toLowerCase() : '';
}

export function isPermissionError(error: unknown): boolean {
  const name = errorName(error);
  return name === 'notallowederror' || name === 'securityerror';
}

export function microphoneErrorText(error: unknown, deviceChosen: boolean, language: LanguageSource): string {
  const name = errorName(error);
  const row = ROWS.find((r) => r.names.includes(name)) ?? OTHER;
  return t(deviceChosen ? row.chosen : row.none, language);
}

const RECOGNITION_DENIED: Bilingual<string> = {
  id: 'Izin mikrofon ditolak. Aktifkan akses mic untuk Kivoro ya.',
  en: 'Microphone permission is denied. Please enable mic access for Kivoro.',
};

const RECOGNITION_ERRORS: Readonly<Record<string, Bilingual<string>>> = {
  'not-allowed': RECOGNITION_DENIED,
  'service-not-allowed': RECOGNITION_DENIED,
  'audio-capture': { id: 'Mikrofon tidak terdeteksi atau sedang dipakai aplikasi lain.', en: 'Microphone is not detected or currently used by another app.' },
  'no-speech': { id: 'Aku tidak mendengar suaramu. Coba bicara lebih dekat ke mic ya.', en: 'I did not hear your voice. Please speak closer to the mic.' },
};
const RECOGNITION_OTHER: Bilingual<string> = { id: 'Maaf, aku belum bisa menangkap input suaramu.', en: 'Sorry, I could not catch the voice input.' };

export function recognitionErrorText(code: string, language: LanguageSource): string {
  return t(RECOGNITION_ERRORS[code] ?? RECOGNITION_OTHER, language);
}
