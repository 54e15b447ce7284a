// The composer: attachment chips and hint, hold-to-talk, the text field, attach and send.
import { Mic, Paperclip } from 'lucide-react';
import { useRef, type PointerEvent as ReactPointerEvent } from 'react';
import { ATTACHMENT_LIMITS, ATTACHMENTS_PER_MESSAGE, formatByteSize } from '../../types/attachments';
import { t, type Bilingual } from '../../types/language';
import type { ChatAttachmentInput } from '../../types/records';
import { attachmentOpenUrl } from './attachmentChips';

export const FILE_ACCEPT =
  'image/*,video/*,.txt,.md,.markdown,.json,.csv,.tsv,.xml,.html,.htm,.pdf,.doc,.docx,.xls,.xlsx,.ppt,.pptx,.log';

const KIND_NAMES: Readonly<Record<string, Bilingual<string>>> = {
  image: { id: 'Gambar', en: 'Image' },
  video: { id: 'Video', en: 'Video' },
  file: { id: 'File', en: 'File' },
};

export function attachmentHint(language: string): string {
  const v = {
    count: String(ATTACHMENTS_PER_MESSAGE),
    image: formatByteSize(ATTACHMENT_LIMITS.image),
    video: formatByteSize(ATTACHMENT_LIMITS.video),
    file: formatByteSize(ATTACHMENT_LIMITS.file),
    total: formatByteSize(ATTACHMENT_LIMITS.total),
  };
  return t(
    {
      id: `Lampiran: maks ${v.count} file • gambar ${v.image} • video ${v.video} • file ${v.file} • total ${v.total} (bisa drag & drop)`,
      en: `Attachments: max ${v.count} files • image ${v.image} • video ${v.video} • file ${v.file} • total ${v.total} (drag & drop supported)`,
    },
    language,
  );
}

interface Props {
  language: string;
  input: string;
  placeholder: string;
  attachments: ChatAttachmentInput[];
  attachmentsBusy: boolean;
  thinking: boolean;
  online: boolean;
  holdToTalk: boolean;
  listening: boolean;
  dragOver: boolean;
  // A message to a friend is on its way.
  sending?: boolean;
  onInputChange(text: string): void;
  onSubmit(): void;
  onPickAttachments(files: File[]): void;
  onRemoveAttachment(id: string): void;
  onVoicePressStart(): void;
  onVoicePressEnd(): void;
}

export function Composer(p: Props) {
  const fileInput = useRef<HTMLInputElement>(null);
  const pressed = useRef<number | null>(null);
  const attachDisabled = !p.online || p.thinking || p.attachmentsBusy || p.attachments.length >= ATTACHMENTS_PER_MESSAGE;
  const sendDisabled = !p.online || p.thinking || p.attachmentsBusy || p.sending === true || (p.input.trim() === '' && p.attachments.length === 0);

  const pressStart = (e: ReactPointerEvent<HTMLButtonElement>) => {
    if (pressed.current !== null) return;
    pressed.current = e.pointerId;
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // Capture is optional.
    }
    p.onVoicePressStart();
  };
  const pressEnd = (e: ReactPointerEvent<HTMLButtonElement>) => {
    if (pressed.current !== e.pointerId) return;
    pressed.current = null;
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
    p.onVoicePressEnd();
  };

  return (
    <form
      data-testid="kivoro-composer"
      className={`mt-1 shrink-0 rounded-2xl border p-1.5 transition-colors ${p.dragOver ? 'border-cyan-300 bg-cyan-400/15' : 'border-white/10 bg-white/5'}`}
      onSubmit={(e) => {
        e.preventDefault();
        if (!sendDisabled) p.onSubmit();
      }}
    >
      <input
        ref={fileInput}
        data-testid="kivoro-file-input"
        type="file"
        multiple
        accept={FILE_ACCEPT}
        className="hidden"
        onChange={(e) => {
          const files = Array.from(e.target.files ?? []);
          e.target.value = '';
          if (files.length > 0) p.onPickAttachments(files);
        }}
      />
      {p.attachments.length > 0 && (
        <ul className="mb-1 flex flex-wrap gap-1" data-testid="kivoro-attachments">
          {p.attachments.map((a) => {
            const open = attachmentOpenUrl(a);
            const kindName = KIND_NAMES[a.kind] ?? KIND_NAMES.file;
            return (
              <li key={a.id} data-testid="kivoro-attachment" className="flex items-center gap-1 rounded-full bg-slate-800/80 px-2 py-0.5 text-[11px]">
                <span className="font-semibold">{t(kindName, p.language)}</span>
                <span className="max-w-[180px] truncate">{a.name}</span>
                <span className="opacity-70">{formatByteSize(a.size_bytes)}</span>
                {open && (
                  <a href={open} target="_blank" rel="noopener noreferrer" title={t({ id: 'Buka lampiran', en: 'Open attachment' }, p.language)} className="underline">
                    {t({ id: 'Buka', en: 'Open' }, p.language)}
                  </a>
                )}
                <button
                  type="button"
                  title={t({ id: 'Hapus lampiran', en: 'Remove attachment' }, p.language)}
                  aria-label={t({ id: 'Hapus lampiran', en: 'Remove attachment' }, p.language)}
                  disabled={p.thinking}
                  onClick={() => p.onRemoveAttachment(a.id)}
                >
                  ×
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <p className="mb-1 text-[10px] leading-3 text-sky-100/55">{attachmentHint(p.language)}</p>
      <div className="flex items-center gap-1.5">
        <button
          type="button"
          data-testid="kivoro-hold-to-talk"
          title={t({ id: 'Tahan untuk bicara', en: 'Hold to talk' }, p.language)}
          aria-label={t({ id: 'Tahan untuk bicara', en: 'Hold to talk' }, p.language)}
          disabled={!p.holdToTalk}
          className={`h-8 w-8 shrink-0 touch-none rounded-full disabled:opacity-40 ${p.listening ? 'bg-rose-500 text-white' : 'bg-white/10'}`}
          onPointerDown={pressStart}
          onPointerUp={pressEnd}
          onPointerCancel={pressEnd}
          onPointerLeave={(e) => p.listening && pressEnd(e)}
        >
          <Mic size={16} className={`mx-auto block${p.listening ? ' animate-pulse' : ''}`} />
        </button>
        <input
          data-testid="kivoro-composer-input"
          className="min-w-0 flex-1 rounded-xl bg-white/10 px-3 py-1.5 text-[13px] outline-none placeholder:text-sky-100/45"
          value={p.input}
          placeholder={p.placeholder}
          onChange={(e) => p.onInputChange(e.target.value)}
        />
        <button
          type="button"
          data-testid="kivoro-attach"
          title={p.attachmentsBusy ? t({ id: 'Memproses lampiran...', en: 'Processing attachment...' }, p.language) : t({ id: 'Lampirkan file/gambar/video', en: 'Attach file/image/video' }, p.language)}
          disabled={attachDisabled}
          className="h-8 w-8 shrink-0 rounded-full bg-white/10 disabled:opacity-40"
          onClick={() => fileInput.current?.click()}
        >
          <Paperclip size={16} className={`mx-auto block${p.attachmentsBusy ? ' animate-pulse' : ''}`} />
        </button>
        <button
          type="submit"
          data-testid="kivoro-send"
          disabled={sendDisabled}
          className="shrink-0 rounded-xl bg-sky-500/85 px-3 py-1.5 text-[13px] font-semibold text-white disabled:opacity-40"
        >
          {t({ id: 'Kirim', en: 'Send' }, p.language)}
        </button>
      </div>
    </form>
  );
}
