// Where an attachment chip's "Open" link points: its picture, or its text excerpt as plain text.
import type { ChatAttachmentInput } from '../../types/records';

export function attachmentOpenUrl(a: Pick<ChatAttachmentInput, 'preview_image_data_url' | 'text_excerpt'>): string | null {
  const preview = a.preview_image_data_url?.trim() ?? '';
  if (preview.toLowerCase().startsWith('data:image/')) return preview;
  const excerpt = a.text_excerpt?.trim() ?? '';
  if (excerpt !== '') return `data:text/plain;charset=utf-8,${encodeURIComponent(excerpt)}`;
  return null;
}
