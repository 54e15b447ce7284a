// How an attachment is named in a chat turn's text.
import { t, type Bilingual } from './language';

export const ATTACHMENT_LABEL: Bilingual<string> = { id: '[lampiran] ', en: '[attachments] ' };

const KIND_WORDS: Readonly<Record<string, Bilingual<string>>> = {
  image: { id: 'gambar', en: 'image' },
  video: { id: 'video', en: 'video' },
  file: { id: 'file', en: 'file' },
};

// Kinds other than image and video read as "file".
export function attachmentKindWord(kind: string, language: string | null | undefined): string {
  return t(KIND_WORDS[kind] ?? KIND_WORDS.file, language);
}

// How many files a message may carry, and the size limits per kind and for all of them.
export const ATTACHMENTS_PER_MESSAGE = 4;
export const ATTACHMENT_LIMITS = {
  image: 8 * 1024 * 1024,
  video: 25 * 1024 * 1024,
  file: 10 * 1024 * 1024,
  total: 32 * 1024 * 1024,
} as const;

export type AttachmentKind = 'image' | 'video' | 'file';

export function attachmentKindOf(mimeType: string | null | undefined): AttachmentKind {
  const type = (mimeType ?? '').toLowerCase();
  if (type.startsWith('image/')) return 'image';
  if (type.startsWith('video/')) return 'video';
  return 'file';
}

export function attachmentLimitOf(kind: string): number {
  return kind === 'image' ? ATTACHMENT_LIMITS.image : kind === 'video' ? ATTACHMENT_LIMITS.video : ATTACHMENT_LIMITS.file;
}

export function formatByteSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  if (bytes < 1024) return `${Math.round(bytes)} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
