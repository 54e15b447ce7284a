// Which picked files may become attachments: free slots, repeats, per-kind and total limits.
import {
  ATTACHMENT_LIMITS,
  ATTACHMENTS_PER_MESSAGE,
  attachmentKindOf,
  attachmentLimitOf,
  formatByteSize,
  type AttachmentKind,
} from '../../types/attachments';
import { t } from '../../types/language';
import type { ChatAttachmentInput } from '../../types/records';

export const TEXT_EXCERPT_CHARS = 6_000;

const TEXT_EXTENSIONS = new Set(
  'txt md markdown json csv tsv xml html htm js ts py rs java c cpp h hpp css sql log yaml yml ini toml'.split(' '),
);

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isTextLike(type: string, name: string): boolean {
  return type.toLowerCase().startsWith('text/') || TEXT_EXTENSIONS.has(extensionOf(name));
}

export interface PickedFile {
  name: string;
  size: number;
  type: string;
}

export type Problem =
  | { kind: 'full' }
  | { kind: 'skipped' }
  | { kind: 'repeat'; name: string }
  | { kind: 'tooLarge'; name: string; limit: number }
  | { kind: 'overTotal'; name: string }
  | { kind: 'empty'; name: string }
  | { kind: 'unreadable'; name: string }
  // What the shell does not hand out of a drop: by the file actions' rule, or unreadable.
  | { kind: 'dropProtected' }
  | { kind: 'dropLinked' }
  | { kind: 'dropSystem' }
  | { kind: 'dropUnreadable' };

// A drop's own refusals stay as long as its unreadable notice; the others a little longer.
export function problemBubbleMs(p: Problem): number {
  return p.kind === 'dropProtected' || p.kind === 'dropLinked' || p.kind === 'dropSystem' || p.kind === 'dropUnreadable' ? 3_600 : 4_400;
}

export function problemText(p: Problem, language: string): string {
  const n = ATTACHMENTS_PER_MESSAGE;
  const total = formatByteSize(ATTACHMENT_LIMITS.total);
  switch (p.kind) {
    case 'full':
      return t({ id: `Maksimal ${n} lampiran per pesan.`, en: `Maximum ${n} attachments per message.` }, language);
    case 'skipped':
      return t({ id: `Sebagian file dilewati karena batasnya ${n} lampiran per pesan.`, en: `Some files were skipped because the limit is ${n} attachments per message.` }, language);
    case 'repeat':
      return t({ id: `${p.name} sudah dilampirkan.`, en: `${p.name} is already attached.` }, language);
    case 'tooLarge':
      return t({ id: `${p.name} melebihi batas ${formatByteSize(p.limit)}.`, en: `${p.name} exceeds limit ${formatByteSize(p.limit)}.` }, language);
    case 'overTotal':
      return t({ id: `${p.name} tidak bisa ditambahkan karena total lampiran melebihi ${total}.`, en: `${p.name} cannot be added because total attachments exceed ${total}.` }, language);
    case 'empty':
      return t({ id: 'File kosong tidak bisa dikirim. Pilih file lain ya.', en: 'Empty files cannot be sent. Please choose another file.' }, language);
    case 'unreadable':
      return t({ id: `Gagal memproses ${p.name}.`, en: `Failed to process ${p.name}.` }, language);
    case 'dropProtected':
      return t(
        {
          id: 'Demi keamanan, aku tidak membaca file tersembunyi atau data Kivoro sendiri. Pakai tombol Lampirkan untuk file lain.',
          en: "For safety, I do not read hidden files or Kivoro's own data. Use the Attach button for another file.",
        },
        language,
      );
    case 'dropLinked':
      return t(
        {
          id: 'Demi keamanan, aku tidak membaca file yang punya nama lain (hard link) di tempat lain. Pakai tombol Lampirkan untuk file lain.',
          en: 'For safety, I do not read a file that has another name (a hard link) elsewhere. Use the Attach button for another file.',
        },
        language,
      );
    case 'dropSystem':
      return t(
        {
          id: 'Demi keamanan, aku tidak membaca file sistem (seperti /proc, /sys atau /dev). Pakai tombol Lampirkan untuk file lain.',
          en: 'For safety, I do not read system files (such as /proc, /sys or /dev). Use the Attach button for another file.',
        },
        language,
      );
    case 'dropUnreadable':
      return t(
        {
          id: 'Drag-drop file terdeteksi, tapi tidak bisa dibaca. Coba drop lagi atau pakai tombol Lampirkan.',
          en: 'Drag-drop file detected, but could not be read. Try dropping again or use the Attach button.',
        },
        language,
      );
  }
}

export const attachmentKey = (name: string, size: number, kind: string) => `${name}:${size}:${kind}`;

export interface AdmitState {
  keys: Set<string>;
  total: number;
}

export function admitState(held: ChatAttachmentInput[]): AdmitState {
  return {
    keys: new Set(held.map((a) => attachmentKey(a.name, a.size_bytes, a.kind))),
    total: held.reduce((sum, a) => sum + (Number.isFinite(a.size_bytes) ? a.size_bytes : 0), 0),
  };
}

// The problem that keeps a file out, or its kind when it may be read.
export function admitFile(file: PickedFile, state: AdmitState): { kind: AttachmentKind } | { problem: Problem } {
  const kind = attachmentKindOf(file.type);
  const key = attachmentKey(file.name, file.size, kind);
  if (state.keys.has(key)) return { problem: { kind: 'repeat', name: file.name } };
  if (file.size <= 0) return { problem: { kind: 'empty', name: file.name } };
  const limit = attachmentLimitOf(kind);
  if (file.size > limit) return { problem: { kind: 'tooLarge', name: file.name, limit } };
  if (state.total + file.size > ATTACHMENT_LIMITS.total) return { problem: { kind: 'overTotal', name: file.name } };
  return { kind };
}

// Counts a read file in: its key and its size.
export function admitted(state: AdmitState, file: PickedFile, kind: string): void {
  state.keys.add(attachmentKey(file.name, file.size, kind));
  state.total += file.size;
}

export function attachmentId(now: number, random: () => number): string {
  let tail = '';
  while (tail.length < 7) tail += Math.floor(random() * 36).toString(36);
  return `${now}-${tail}`;
}
