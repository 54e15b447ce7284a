// The pet's words for a failed send: the local storage, attachment problems, missing
// permissions, the connection.
import { ATTACHMENT_LIMITS, ATTACHMENTS_PER_MESSAGE, formatByteSize, attachmentLimitOf } from '../../types/attachments';
import { t, type Bilingual } from '../../types/language';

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

const KIND_WORDS: Readonly<Record<string, Bilingual<string>>> = {
  image: { id: 'gambar', en: 'image' },
  video: { id: 'video', en: 'video' },
  file: { id: 'file', en: 'file' },
};

// The core's attachment refusal in the pet's words.
export function attachmentErrorText(error: string, language: string): string {
  const lower = error.toLowerCase();
  if (lower.includes('too many attachments')) {
    return t(
      {
        id: `Lampiran terlalu banyak. Maksimal ${ATTACHMENTS_PER_MESSAGE} lampiran per pesan.`,
        en: `Too many attachments. Maximum is ${ATTACHMENTS_PER_MESSAGE} attachments per message.`,
      },
      language,
    );
  }
  if (lower.includes('total attachment size exceeds limit')) {
    const total = formatByteSize(ATTACHMENT_LIMITS.total);
    return t({ id: `Total lampiran melebihi ${total}.`, en: `Total attachments exceed ${total}.` }, language);
  }
  const sized = /attachment '(.*)' exceeds size limit for (image|video|file)/i.exec(error);
  if (sized) {
    const kind = sized[2].toLowerCase();
    const limit = formatByteSize(attachmentLimitOf(kind));
    const word = KIND_WORDS[kind];
    return t({ id: `${sized[1]} melebihi batas ukuran ${word.id} (${limit}).`, en: `${sized[1]} exceeds ${word.en} size limit (${limit}).` }, language);
  }
  if (lower.includes('invalid attachment kind')) {
    return t({ id: 'Jenis lampiran ini belum didukung. Pakai gambar, video, atau file.', en: 'This attachment type is not supported yet. Use image, video, or file.' }, language);
  }
  if (lower.includes('attachment size cannot be zero')) {
    return t({ id: 'File kosong tidak bisa dikirim. Pilih file lain ya.', en: 'Empty files cannot be sent. Please choose another file.' }, language);
  }
  return t(
    {
      id: 'Aku belum bisa memproses lampiran itu. Coba file lain atau ukuran yang lebih kecil.',
      en: 'I could not process that attachment yet. Try another file or a smaller size.',
    },
    language,
  );
}

export function failureAnswer(error: string, language: string): string {
  const lower = error.toLowerCase();
  if (lower.startsWith(STORAGE_FAILURE_PREFIX)) return t(FAILURE.storage, language);
  if (ATTACHMENT_WORDS.some((w) => lower.includes(w))) return attachmentErrorText(error, language);
  if (PERMISSION_WORDS.some((w) => lower.includes(w))) return t(FAILURE.permission, language);
  return t(FAILURE.connection, language);
}
