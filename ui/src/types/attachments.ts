// How an attachment is named in a chat turn's text.
import { inLanguage, type Bilingual } from './language';

export const ATTACHMENT_LABEL: Bilingual<string> = { id: '[lampiran] ', en: '[attachments] ' };

const KIND_WORDS: Readonly<Record<string, Bilingual<string>>> = {
  image: { id: 'gambar', en: 'image' },
  video: { id: 'video', en: 'video' },
  file: { id: 'file', en: 'file' },
};

// Kinds other than image and video read as "file".
export function attachmentKindWord(kind: string, language: string | null | undefined): string {
  return inLanguage(KIND_WORDS[kind] ?? KIND_WORDS.file, language);
}
