// A friend chat thread: the tab row, the message cards and the composer.
import { useEffect, useRef } from 'react';
import type { CloudRecord, PanelOverlayProps } from '../../controller/contracts';
import { formatByteSize } from '../../types/attachments';
import { pickText } from '../../types/language';
import { formatClockTime } from '../../types/progressText';
import { friendMessageCopyText } from './socialRules';
import type { SocialState } from './useSocial';

interface Props {
  s: SocialState;
  p: PanelOverlayProps;
  onPetThread(): void;
  onOpenSocial(): void;
}

const tabClass = 'flex items-center gap-1 rounded-md px-2 py-0.5 text-[10px]';

function copy(text: string) {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

export function FriendThread({ s, p, onPetThread, onOpenSocial }: Props) {
  const lang = p.config.language;
  const say = (id: string, en: string) => pickText(lang, id, en);
  const id = s.activeFriend;
  const messages = id === null ? [] : (s.threads[id] ?? []);
  const me = p.cloudAuthState.user_id;
  const friend = s.selected;
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [messages]);

  const nameOf = (fid: number) => s.lists.friends.find((f) => f.user_id === fid)?.user_name ?? (s.selected?.user_id === fid ? s.selected.user_name : null) ?? `#${fid}`;
  const empty = !friend
    ? say('Teman belum tersedia. Pilih dari Kivoro Social dulu ya.', 'No friend selected yet. Pick one from Kivoro Social first.')
    : s.chatLoading && messages.length === 0
      ? say('Memuat chat teman...', 'Loading friend chat...')
      : messages.length === 0
        ? say('Belum ada chat. Mulai kirim pesan pertama ke temanmu.', 'No chat yet. Send your first message to your friend.')
        : null;

  const card = (m: CloudRecord) => {
    const mine = me !== null && m.sender_user_id === me;
    return (
      <li key={m.id} data-testid="kivoro-friend-message" className={`max-w-[85%] rounded-xl px-2 py-1 ${mine ? 'self-end bg-sky-500/30' : 'self-start bg-white/10'}`}>
        <p className="whitespace-pre-wrap break-words">{m.message_text || '[attachment]'}</p>
        {(m.attachments ?? []).map((a: CloudRecord) => (
          <div key={a.id} className="mt-1 rounded bg-slate-900/50 p-1 text-[10px]">
            {a.preview_image_data_url && <img src={a.preview_image_data_url} alt={a.name} style={{ maxHeight: 180 }} />}
            <div>{a.name}</div>
            <div>
              {String(a.kind).toUpperCase()} • {formatByteSize(a.size_bytes)}
            </div>
            {a.text_excerpt && <div className="text-sky-100/70">{a.text_excerpt}</div>}
          </div>
        ))}
        <div className="mt-0.5 flex items-center justify-between gap-2 text-[9px] text-sky-100/60">
          <span>
            {mine ? say('Kamu', 'You') : (friend?.user_name ?? '')} • {formatClockTime(m.created_at)}
          </span>
          <button type="button" aria-label={say('Salin', 'Copy')} onClick={() => copy(friendMessageCopyText(m))}>
            ⧉
          </button>
        </div>
      </li>
    );
  };

  return (
    <div className="flex h-full flex-col gap-2 text-xs" data-testid="kivoro-friend-thread">
      <div className="flex flex-wrap gap-1">
        <button type="button" className={`${tabClass} bg-white/10`} onClick={onPetThread}>
          {p.config.poddo_name || 'Kivoro'}
        </button>
        {s.friendTabs.map((fid) => (
          <span key={fid} data-testid="kivoro-friend-tab" className={`${tabClass} ${fid === id ? 'bg-sky-500/40' : 'bg-white/10'}`}>
            <button type="button" onClick={() => s.selectTab(fid)}>
              {nameOf(fid)}
            </button>
            <button type="button" aria-label={say('Tutup', 'Close')} onClick={() => s.closeTab(fid)}>
              ×
            </button>
          </span>
        ))}
        <button type="button" className={`${tabClass} ml-auto bg-white/10`} onClick={onOpenSocial}>
          Kivoro Social
        </button>
      </div>
      <ul className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto">
        {empty !== null ? <li className="text-sky-100/60">{empty}</li> : messages.map(card)}
        <div ref={end} />
      </ul>
      <form
        className="flex gap-1"
        onSubmit={(e) => {
          e.preventDefault();
          void s.actions.send();
        }}
      >
        <input
          aria-label={say('Pesan ke teman', 'Message to friend')}
          className="min-w-0 flex-1 rounded-md bg-slate-900/80 px-2 py-1"
          value={p.input}
          disabled={!friend}
          onChange={(e) => p.onInputChange(e.target.value)}
        />
        <button type="submit" className="rounded-md bg-sky-500/40 px-2" disabled={!friend || s.sending}>
          {say('Kirim', 'Send')}
        </button>
      </form>
    </div>
  );
}
