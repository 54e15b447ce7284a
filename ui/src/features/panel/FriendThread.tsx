// A friend's thread in the chat area: one card per message with its text, links, pictures and
// attachments, a copy button and a meta line.
import { Copy } from 'lucide-react';
import { useRef } from 'react';
import type { ActiveFriendThread, FriendChatMessage } from '../../controller/contracts';
import { formatByteSize } from '../../types/attachments';
import { t } from '../../types/language';
import { copyTextToClipboard } from './clipboard';
import { Picture } from './Picture';
import { InlinePictures, MessageText } from './MessageText';
import { formatClockTime } from './panelText';
import { useScrollToEnd } from './scrollToEnd';

const COPY_FAILED_MS = 1_800;

// The cloud's text of a message that carries attachments only.
const NO_TEXT = '[attachment]';
const textOf = (m: FriendChatMessage) => (m.message_text === NO_TEXT ? '' : (m.message_text ?? ''));

// The copy button's text: the message and one line per attachment.
export function friendMessageCopyText(m: FriendChatMessage): string {
  const lines = textOf(m) === '' ? [] : [textOf(m)];
  for (const a of m.attachments ?? []) lines.push(`${a.name} (${formatByteSize(a.size_bytes)})`);
  return lines.join('\n');
}

interface Props {
  thread: ActiveFriendThread;
  language: string;
  myUserId: number | null;
  showNotice(text: string, ms?: number): void;
}

export function FriendThread({ thread, language, myUserId, showNotice }: Props) {
  const listRef = useRef<HTMLOListElement>(null);
  const { friend, messages } = thread;
  useScrollToEnd(listRef, [messages]);

  const empty = !friend
    ? t({ id: 'Teman belum tersedia. Pilih dari Kivoro Social dulu ya.', en: 'No friend selected yet. Pick one from Kivoro Social first.' }, language)
    : messages.length > 0
      ? null
      : thread.loading
        ? t({ id: 'Memuat chat teman...', en: 'Loading friend chat...' }, language)
        : t({ id: 'Belum ada chat. Mulai kirim pesan pertama ke temanmu.', en: 'No chat yet. Send your first message to your friend.' }, language);

  const copy = async (m: FriendChatMessage) => {
    if (!(await copyTextToClipboard(friendMessageCopyText(m))))
      showNotice(t({ id: 'Gagal copy teks. Coba lagi.', en: 'Failed to copy text. Please try again.' }, language), COPY_FAILED_MS);
  };

  const card = (m: FriendChatMessage) => {
    const mine = myUserId !== null && m.sender_user_id === myUserId;
    const text = textOf(m);
    return (
      <li
        key={m.id}
        data-testid="kivoro-friend-message"
        className={`relative max-w-[90%] rounded-2xl px-3 py-2 text-[13px] leading-relaxed shadow ${
          mine ? 'ml-auto bg-gradient-to-br from-blue-900 to-teal-700 text-white' : 'mr-auto bg-white/10 text-sky-50'
        }`}
      >
        <button
          type="button"
          title={t({ id: 'Salin pesan', en: 'Copy message' }, language)}
          aria-label={t({ id: 'Salin pesan', en: 'Copy message' }, language)}
          className="float-right ml-2 rounded-md px-1 text-[11px] opacity-50 hover:opacity-100"
          onClick={() => void copy(m)}
        >
          <Copy size={12} />
        </button>
        {text !== '' && (
          <div data-testid="kivoro-message-text" className="select-text">
            <MessageText content={text} />
          </div>
        )}
        <InlinePictures content={text} />
        {(m.attachments ?? []).map((a) => (
          <div key={a.id} className="mt-1 rounded-lg bg-slate-900/50 p-1.5 text-[11px]">
            {a.preview_image_data_url && <Picture src={a.preview_image_data_url} alt={a.name} className="max-h-[180px] rounded object-contain" />}
            <div className="break-all font-semibold">{a.name}</div>
            <div className="opacity-70">
              {String(a.kind).toUpperCase()} • {formatByteSize(a.size_bytes)}
            </div>
            {a.text_excerpt && <div className="whitespace-pre-wrap break-words opacity-70">{a.text_excerpt}</div>}
          </div>
        ))}
        <div className="mt-1 text-[10px] opacity-60">
          {mine ? t({ id: 'Kamu', en: 'You' }, language) : (friend?.user_name ?? '')} • {formatClockTime(m.created_at)}
        </div>
      </li>
    );
  };

  return (
    <ol ref={listRef} data-testid="kivoro-friend-thread" className="kivoro-thread min-h-0 flex-1 space-y-2 overflow-y-auto overscroll-contain px-1 py-2">
      {empty !== null ? <li className="rounded-2xl bg-white/10 px-3 py-2 text-[13px] text-sky-50">{empty}</li> : messages.map(card)}
    </ol>
  );
}
