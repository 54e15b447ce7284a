// The pet's thread: one card per message, its pictures, copy button and meta line.
import { Check, Copy } from 'lucide-react';
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { emotionLabel } from '../../types/emotions';
import { t } from '../../types/language';
import type { ChatMessage } from '../../types/records';
import { copyTextToClipboard } from './clipboard';
import { InlinePictures, MessageText } from './MessageText';
import { formatClockTime } from './panelText';
import { useScrollToEnd } from './scrollToEnd';

const COPIED_MS = 1_400;
// The newest cards drawn with the panel's first frame; the older ones join right after it.
const FIRST_DRAW = 40;
const COPY_FAILED_MS = 1_800;
// The newest cards are always laid out; older ones skip layout while off screen, standing in
// with a placeholder height until they come into view.
const ALWAYS_LAID_OUT = 12;
const LAID_OUT_WHEN_SHOWN: CSSProperties = { contentVisibility: 'auto', containIntrinsicSize: 'auto 64px' };

interface CardProps {
  message: ChatMessage;
  language: string;
  userLabel: string;
  petName: string;
  copied: boolean;
  // Skips layout while off screen.
  lazy: boolean;
  onCopy(message: ChatMessage): void;
}

const MessageCard = memo(function MessageCard({ message, language, userLabel, petName, copied, lazy, onCopy }: CardProps) {
  const user = message.role === 'user';
  return (
    <li
      data-testid="kivoro-message"
      data-role={user ? 'user' : 'assistant'}
      className={`group relative max-w-[90%] rounded-2xl px-3 py-2 text-[13px] leading-relaxed shadow ${
        user ? 'ml-auto bg-gradient-to-br from-blue-900 to-teal-700 text-white' : 'mr-auto bg-white/10 text-sky-50'
      }`}
      style={lazy ? LAID_OUT_WHEN_SHOWN : undefined}
    >
      <button
        type="button"
        title={t({ id: 'Salin pesan', en: 'Copy message' }, language)}
        aria-label={t({ id: 'Salin pesan', en: 'Copy message' }, language)}
        className="float-right ml-2 rounded-md px-1 text-[11px] opacity-50 hover:opacity-100"
        onClick={() => onCopy(message)}
      >
        {copied ? <Check size={12} /> : <Copy size={12} />}
      </button>
      <div data-testid="kivoro-message-text" className="select-text">
        <MessageText content={message.content} />
      </div>
      <InlinePictures content={message.content} />
      <div className="mt-1 text-[10px] opacity-60">
        {user ? userLabel : petName} • {emotionLabel(message.emotion, language)} • {formatClockTime(message.created_at)}
      </div>
    </li>
  );
});

interface Props {
  messages: ChatMessage[];
  language: string;
  userLabel: string;
  petName: string;
  thinking: boolean;
  // A view lies over the thread.
  covered?: boolean;
  showNotice(text: string, ms?: number): void;
}

export function MessageList({ messages, language, userLabel, petName, thinking, covered = false, showNotice }: Props) {
  const listRef = useRef<HTMLOListElement>(null);
  const [copiedId, setCopiedId] = useState<number | null>(null);
  const copyTimer = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(copyTimer.current), []);

  const [drawAll, setDrawAll] = useState(messages.length <= FIRST_DRAW);
  useEffect(() => {
    if (drawAll) return undefined;
    let timer: number | undefined;
    const frame = window.requestAnimationFrame(() => {
      timer = window.setTimeout(() => setDrawAll(true), 0);
    });
    return () => {
      window.cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [drawAll]);
  // The older cards go above the ones on screen: the thread stays at its end.
  useLayoutEffect(() => {
    const el = listRef.current;
    if (drawAll && el && messages.length > FIRST_DRAW) el.scrollTop = el.scrollHeight;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once, when the older cards come in; a new message scrolls smoothly through useScrollToEnd instead
  }, [drawAll]);
  const shown = drawAll ? messages : messages.slice(-FIRST_DRAW);

  // To the end whenever a message comes (the list may keep its count while its oldest go) or the
  // pending state changes.
  useScrollToEnd(listRef, [messages.at(-1)?.id, messages.length, thinking], covered);

  const latest = useRef({ language, showNotice });
  latest.current = { language, showNotice };
  // Stable, so the cards keep their memo.
  const onCopy = useCallback(async (message: ChatMessage) => {
    const { language, showNotice } = latest.current;
    const ok = await copyTextToClipboard(message.content);
    if (!ok) {
      showNotice(t({ id: 'Gagal copy teks. Coba lagi.', en: 'Failed to copy text. Please try again.' }, language), COPY_FAILED_MS);
      return;
    }
    window.clearTimeout(copyTimer.current);
    setCopiedId(message.id);
    copyTimer.current = window.setTimeout(() => setCopiedId(null), COPIED_MS);
  }, []);

  return (
    <ol ref={listRef} data-testid="kivoro-thread" className="kivoro-thread min-h-0 flex-1 space-y-2 overflow-y-auto overscroll-contain px-1 py-2">
      {shown.length === 0 ? (
        <li className="rounded-2xl bg-white/10 px-3 py-2 text-[13px] text-sky-50">
          {t(
            {
              id: `Halo, aku ${petName}. Aku baru lahir dan siap nemenin kamu dari diskusi sampai tugas harian.`,
              en: `Hi, I am ${petName}. I was just born and I am ready to support you from deep discussions to daily tasks.`,
            },
            language,
          )}
        </li>
      ) : (
        shown.map((m, i) => (
          <MessageCard
            key={m.id}
            message={m}
            language={language}
            userLabel={userLabel}
            petName={petName}
            copied={copiedId === m.id}
            lazy={shown.length - i > ALWAYS_LAID_OUT}
            onCopy={onCopy}
          />
        ))
      )}
      {thinking && (
        <li data-testid="kivoro-thinking" className="text-[12px] italic text-sky-100/70">
          {t({ id: `${petName} sedang mikir...`, en: `${petName} is thinking...` }, language)}
        </li>
      )}
    </ol>
  );
}
