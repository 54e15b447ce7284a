// The pet's words for a failed send: the local storage, attachment problems, missing
// permissions, the connection.
import { ATTACHMENT_LIMITS, ATTACHMENTS_PER_MESSAGE, formatByteSize, attachmentLimitOf } from '../../types/attachments';
import { inLanguage, pickText } from '../../types/language';

export const FAILURE = {
  permission: {
    id: 'Aksi ini butuh izin sistem dan izinnya belum diberikan. Buka System Settings > Privacy & Security, lalu izinkan Kivoro untuk Microphone / Speech Recognition / Automation.',
    en: 'This action needs system permission and it is not granted yet. Open System Settings > Privacy & Security, then allow Kivoro for Microphone / Speech Recognition / Automation.',
  },
  connection: {
    id: 'Maaf, koneksiku lagi tidak stabil. Coba lagi sebentar lagi ya.',
    en: 'Sorry, my connection is unstable right now. Please retry in a moment.',
  },
  storage: {
    id: 'Aku belum bisa menyimpan itu: disknya penuh atau tidak bisa ditulis. Kosongkan sedikit ruang, lalu coba lagi ya.',
    en: 'I could not save that: the disk is full or cannot be written. Free some space, then try again.',
  },
  offline: {
    id: 'Aku lagi offline, jadi belum bisa memproses chat AI. Cek internet kamu dulu ya.',
    en: 'I am offline right now, so I cannot process AI chat yet. Please check your internet first.',
  },
} as const;

// The core begins every failure of its disk (full, read-only, I/O) with this text.
export const STORAGE_FAILURE_PREFIX = 'local storage failed:';

const ATTACHMENT_WORDS = ['attachment', 'lampiran', 'size limit', 'too many'];
const PERMISSION_WORDS = ['permission', 'not authorized', 'automation', '-1743', 'microphone'];

export function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error) return error;
  if (typeof error === 'object' && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  return 'unknown error';
}

const KIND_WORDS: Readonly<Record<string, [string, string]>> = {
  image: ['gambar', 'image'],
  video: ['video', 'video'],
  file: ['file', 'file'],
};

// The core's attachment refusal in the pet's words.
export function attachmentErrorText(error: string, language: string): string {
  const lower = error.toLowerCase();
  const t = (id: string, en: string) => pickText(language, id, en);
  if (lower.includes('too many attachments')) {
    return t(`Lampiran terlalu banyak. Maksimal ${ATTACHMENTS_PER_MESSAGE} lampiran per pesan.`, `Too many attachments. Maximum is ${ATTACHMENTS_PER_MESSAGE} attachments per message.`);
  }
  if (lower.includes('total attachment size exceeds limit')) {
    const total = formatByteSize(ATTACHMENT_LIMITS.total);
    return t(`Total lampiran melebihi ${total}.`, `Total attachments exceed ${total}.`);
  }
  const sized = /attachment '(.*)' exceeds size limit for (image|video|file)/i.exec(error);
  if (sized) {
    const kind = sized[2].toLowerCase();
    const limit = formatByteSize(attachmentLimitOf(kind));
    const [id, en] = KIND_WORDS[kind];
    return t(`${sized[1]} melebihi batas ukuran ${id} (${limit}).`, `${sized[1]} exceeds ${en} size limit (${limit}).`);
  }
  if (lower.includes('invalid attachment kind')) {
    return t('Jenis lampiran ini belum didukung. Pakai gambar, video, atau file.', 'This attachment type is not supported yet. Use image, video, or file.');
  }
  if (lower.includes('attachment size cannot be zero')) {
    return t('File kosong tidak bisa dikirim. Pilih file lain ya.', 'Empty files cannot be sent. Please choose another file.');
  }
  return t(
    'Aku belum bisa memproses lampiran itu. Coba file lain atau ukuran yang lebih kecil.',
    'I could not process that attachment yet. Try another file or a smaller size.',
  );
}

export function failureAnswer(error: string, language: string): string {
  const lower = error.toLowerCase();
  if (lower.startsWith(STORAGE_FAILURE_PREFIX)) return inLanguage(FAILURE.storage, language);
  if (ATTACHMENT_WORDS.some((w) => lower.includes(w))) return attachmentErrorText(error, language);
  if (PERMISSION_WORDS.some((w) => lower.includes(w))) return inLanguage(FAILURE.permission, language);
  return inLanguage(FAILURE.connection, language);
}
