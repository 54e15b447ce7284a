// Reads one file into an attachment record: a picture as a data address, a video's frame and
// size, a text file's first characters. A file that cannot be read fails.
import { readDataUrl } from '../../components/readDataUrl';
import type { AttachmentKind } from '../../types/attachments';
import type { ChatAttachmentInput } from '../../types/records';
import { attachmentId, isTextLike, TEXT_EXCERPT_CHARS } from './attachmentRules';

const FRAME_WAIT_MS = 800;
const VIDEO_LOAD_MS = 6_000;
const FRAME_MAX_SIDE = 960;

function readText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '');
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsText(file);
  });
}

// Proves the file is there and readable (a folder or a vanished file is not).
async function probe(file: Blob): Promise<void> {
  await readDataUrl(file.slice(0, 1));
}

interface VideoFacts {
  preview: string | null;
  duration: number | null;
  width: number | null;
  height: number | null;
}

const NO_VIDEO: VideoFacts = { preview: null, duration: null, width: null, height: null };

function videoFacts(file: Blob): Promise<VideoFacts> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(file);
    const video = document.createElement('video');
    let done = false;
    let frameTimer: number | undefined;
    const finish = (facts: VideoFacts) => {
      if (done) return;
      done = true;
      window.clearTimeout(frameTimer);
      window.clearTimeout(loadTimer);
      video.removeAttribute('src');
      video.load();
      URL.revokeObjectURL(url);
      resolve(facts);
    };
    const loadTimer = window.setTimeout(() => finish(NO_VIDEO), VIDEO_LOAD_MS);
    video.muted = true;
    video.preload = 'metadata';
    video.onerror = () => finish(NO_VIDEO);
    video.onloadedmetadata = () => {
      window.clearTimeout(loadTimer);
      const duration = Number.isFinite(video.duration) ? video.duration : null;
      const width = video.videoWidth || null;
      const height = video.videoHeight || null;
      const draw = () => {
        let preview: string | null = null;
        try {
          const w0 = width ?? 640;
          const h0 = height ?? 360;
          const scale = Math.min(1, FRAME_MAX_SIDE / Math.max(w0, h0));
          const canvas = document.createElement('canvas');
          canvas.width = Math.max(1, Math.round(w0 * scale));
          canvas.height = Math.max(1, Math.round(h0 * scale));
          const ctx = canvas.getContext('2d');
          if (ctx) {
            ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
            preview = canvas.toDataURL('image/jpeg', 0.78);
          }
        } catch {
          preview = null;
        }
        finish({ preview, duration, width, height });
      };
      video.onseeked = draw;
      frameTimer = window.setTimeout(draw, FRAME_WAIT_MS);
      try {
        video.currentTime = duration !== null && duration > 0.2 ? Math.min(0.5, duration / 2) : 0;
      } catch {
        draw();
      }
    };
    video.src = url;
  });
}

export async function readAttachment(file: File, kind: AttachmentKind, now: number, random: () => number): Promise<ChatAttachmentInput> {
  await probe(file);
  const record: ChatAttachmentInput = {
    id: attachmentId(now, random),
    name: file.name,
    kind,
    mime_type: file.type || 'application/octet-stream',
    size_bytes: file.size,
    text_excerpt: null,
    preview_image_data_url: null,
    video_duration_sec: null,
    video_width: null,
    video_height: null,
  };
  if (kind === 'image') {
    record.preview_image_data_url = await readDataUrl(file);
  } else if (kind === 'video') {
    const facts = await videoFacts(file);
    record.preview_image_data_url = facts.preview;
    record.video_duration_sec = facts.duration;
    record.video_width = facts.width;
    record.video_height = facts.height;
  } else if (isTextLike(file.type, file.name)) {
    const excerpt = Array.from((await readText(file)).trim()).slice(0, TEXT_EXCERPT_CHARS).join('');
    record.text_excerpt = excerpt;
  }
  return record;
}
