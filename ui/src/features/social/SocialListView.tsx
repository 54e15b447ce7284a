// The social view: search, refresh, four tabs in pages of eight, and each entry's action.
import type { SocialEntry } from '../../controller/contracts';
import { pickText } from '../../types/language';
import { formatDateTime } from '../../types/progressText';
import { SocialAvatar } from './SocialAvatar';
import { matchesSocial, normalizeSearch, pageOf, SOCIAL_PAGE_SIZE, SOCIAL_TABS, socialActivityText, type SocialTab } from './socialRules';
import type { SocialState } from './useSocial';

interface Props {
  s: SocialState;
  language: string;
  myUserId: number | null;
  onProfile(entry: SocialEntry): void;
  onClose(): void;
}

const small = 'rounded-md bg-sky-500/30 px-2 py-0.5 text-[10px] font-semibold disabled:opacity-50';

const TAB_LABELS: Record<SocialTab, [string, string]> = {
  online: ['Online', 'Online'],
  requests: ['Request', 'Requests'],
  friends: ['Friend', 'Friends'],
  activity: ['Aktivitas', 'Activity'],
};

const EMPTY_TEXTS: Record<SocialTab, [string, string]> = {
  online: ['Belum ada user online yang cocok.', 'No matching online users yet.'],
  requests: ['Belum ada request masuk.', 'No incoming requests.'],
  friends: ['Belum ada teman. Tambah dari daftar online.', 'No friends yet. Add one from online users.'],
  activity: ['Belum ada aktivitas sosial terbaru.', 'No recent social activity yet.'],
};

export function SocialListView({ s, language, myUserId, onProfile, onClose }: Props) {
  const say = (id: string, en: string) => pickText(language, id, en);
  const pair = (p: [string, string]) => say(p[0], p[1]);
  const search = normalizeSearch(s.search);
  const filtered: Record<SocialTab, SocialEntry[]> = {
    online: s.lists.online_users.filter((e) => matchesSocial(e, search)),
    requests: s.lists.incoming_requests.filter((e) => matchesSocial(e, search)),
    friends: s.lists.friends.filter((e) => matchesSocial(e, search)),
    activity: s.lists.activities.filter((e) => matchesSocial(e, search, true)),
  };
  const page = pageOf(filtered[s.tab], s.pages[s.tab], SOCIAL_PAGE_SIZE);

  const onlineAction = (u: SocialEntry) => {
    if (u.relation_status === 'friends') return <button type="button" className={small} onClick={() => s.openThread(u)}>Chat</button>;
    if (u.relation_status === 'pending_in') {
      const request = s.lists.incoming_requests.find((r) => r.user_id === u.user_id);
      return (
        <button type="button" className={small} disabled={!request} onClick={() => request && void s.actions.accept(request.request_id)}>
          {say('Terima', 'Accept')}
        </button>
      );
    }
    if (u.relation_status === 'pending_out') return <span className="rounded bg-white/10 px-2 text-[10px]">{say('Menunggu', 'Pending')}</span>;
    return <button type="button" className={small} onClick={() => void s.actions.request(u)}>{say('Tambah', 'Add')}</button>;
  };

  const row = (e: SocialEntry) => (
    <li
      key={`${s.tab}-${e.request_id ?? e.id ?? e.user_id}`}
      data-testid="kivoro-social-entry"
      className={`flex items-center gap-2 rounded-lg px-2 py-1 ${s.tab === 'friends' && s.selected?.user_id === e.user_id ? 'bg-sky-500/20' : 'bg-white/5'}`}
    >
      <SocialAvatar entry={e} language={language} onClick={() => onProfile(e)} />
      <div className="min-w-0 flex-1">
        <div className="truncate font-semibold">{e.user_name}</div>
        <div className="truncate text-[10px] text-sky-100/70">
          {s.tab === 'activity' ? socialActivityText(e, language, myUserId) : `${e.companion_name} • Lv ${e.level}`}
        </div>
        {s.tab === 'activity' && <div className="text-[9px] text-sky-100/50">{formatDateTime(e.created_at, language)}</div>}
      </div>
      {s.tab === 'online' && onlineAction(e)}
      {s.tab === 'requests' && (
        <>
          <button type="button" className={small} onClick={() => void s.actions.accept(e.request_id)}>{say('Terima', 'Accept')}</button>
          <button type="button" className={small} onClick={() => void s.actions.reject(e.request_id)}>{say('Tolak', 'Reject')}</button>
        </>
      )}
      {s.tab === 'friends' && (
        <>
          <button type="button" className={small} onClick={() => s.openThread(e)}>{say('Buka', 'Open')}</button>
          <button type="button" className={small} onClick={() => void s.actions.remove(e)}>{say('Hapus', 'Remove')}</button>
        </>
      )}
    </li>
  );

  const footer =
    s.tab === 'requests'
      ? `${say('Request keluar aktif', 'Outgoing requests active')}: ${s.lists.outgoing_requests.length}`
      : s.tab === 'activity'
        ? say('Feed aktivitas user (tanpa chat Kivoro).', 'User activity feed (without Kivoro conversations).')
        : say('Gunakan tab untuk buka/tutup daftar sosial.', 'Use tabs to open/close social lists.');

  return (
    <div className="flex h-full flex-col gap-2 text-xs" data-testid="kivoro-social">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-bold">Kivoro Social</h3>
          <p className="text-[10px] text-sky-100/70">{say('Teman Online, Friend List, Activity, dan Chat', 'Online Users, Friend List, Activity, and Chat')}</p>
        </div>
        <div className="flex items-center gap-1">
          <input
            aria-label={say('Cari user/teman...', 'Search users/friends...')}
            placeholder={say('Cari user/teman...', 'Search users/friends...')}
            className="rounded-md bg-slate-900/80 px-2 py-0.5"
            style={{ width: 180 }}
            value={s.search}
            onChange={(e) => s.setSearch(e.target.value)}
          />
          <button type="button" className={small} disabled={s.loading} onClick={() => void s.refresh()}>
            {s.loading ? say('Refresh...', 'Refreshing...') : 'Refresh'}
          </button>
          <button type="button" className={small} onClick={onClose}>{say('Tutup', 'Close')}</button>
        </div>
      </div>
      {!s.ready ? (
        <p data-testid="kivoro-social-not-ready">{say('Fitur sosial butuh login cloud + koneksi internet aktif.', 'Social feature requires cloud login + active internet connection.')}</p>
      ) : (
        <>
          <div className="flex gap-1">
            {SOCIAL_TABS.map((t) => (
              <button key={t} type="button" aria-pressed={s.tab === t} className={`${small} ${s.tab === t ? 'bg-sky-400/50' : ''}`} onClick={() => s.setTab(t)}>
                {`${pair(TAB_LABELS[t])} (${filtered[t].length})`}
              </button>
            ))}
          </div>
          <ul className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto">
            {page.items.length === 0 ? <li className="text-sky-100/60">{pair(EMPTY_TEXTS[s.tab])}</li> : page.items.map(row)}
          </ul>
          <div className="flex items-center justify-between">
            <button type="button" className={small} disabled={page.page <= 1} onClick={() => s.setPage(s.tab, page.page - 1)}>Prev</button>
            <span data-testid="kivoro-social-page">
              {page.page}/{page.pages}
            </span>
            <button type="button" className={small} disabled={page.page >= page.pages} onClick={() => s.setPage(s.tab, page.page + 1)}>Next</button>
          </div>
          <p className="text-[10px] text-sky-100/60">{footer}</p>
          <p className="text-[10px] text-sky-100/50">
            {say(
              'Chat teman sekarang menyatu di room chat utama. Buka teman dari tab Friend lalu tab chat akan muncul di atas room utama (maks 5 tab teman aktif).',
              'Friend chat is now merged into the main chat room. Open a friend from the Friend tab and a chat tab will appear at the top of the main room (max 5 active friend tabs).',
            )}
          </p>
        </>
      )}
    </div>
  );
}
