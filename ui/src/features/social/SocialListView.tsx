// The social view: search, refresh, four tabs in pages of eight, and each entry's action.
import type { SocialEntry } from '../../controller/contracts';
import { t, type Bilingual } from '../../types/language';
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

const TAB_LABELS: Record<SocialTab, Bilingual<string>> = {
  online: { id: 'Online', en: 'Online' },
  requests: { id: 'Request', en: 'Requests' },
  friends: { id: 'Friend', en: 'Friends' },
  activity: { id: 'Aktivitas', en: 'Activity' },
};

const EMPTY_TEXTS: Record<SocialTab, Bilingual<string>> = {
  online: { id: 'Belum ada user online yang cocok.', en: 'No matching online users yet.' },
  requests: { id: 'Belum ada request masuk.', en: 'No incoming requests.' },
  friends: { id: 'Belum ada teman. Tambah dari daftar online.', en: 'No friends yet. Add one from online users.' },
  activity: { id: 'Belum ada aktivitas sosial terbaru.', en: 'No recent social activity yet.' },
};

export function SocialListView({ s, language, myUserId, onProfile, onClose }: Props) {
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
          {t({ id: 'Terima', en: 'Accept' }, language)}
        </button>
      );
    }
    if (u.relation_status === 'pending_out') return <span className="rounded bg-white/10 px-2 text-[10px]">{t({ id: 'Menunggu', en: 'Pending' }, language)}</span>;
    return <button type="button" className={small} onClick={() => void s.actions.request(u)}>{t({ id: 'Tambah', en: 'Add' }, language)}</button>;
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
          <button type="button" className={small} onClick={() => void s.actions.accept(e.request_id)}>{t({ id: 'Terima', en: 'Accept' }, language)}</button>
          <button type="button" className={small} onClick={() => void s.actions.reject(e.request_id)}>{t({ id: 'Tolak', en: 'Reject' }, language)}</button>
        </>
      )}
      {s.tab === 'friends' && (
        <>
          <button type="button" className={small} onClick={() => s.openThread(e)}>{t({ id: 'Buka', en: 'Open' }, language)}</button>
          <button type="button" className={small} onClick={() => void s.actions.remove(e)}>{t({ id: 'Hapus', en: 'Remove' }, language)}</button>
        </>
      )}
    </li>
  );

  const footer =
    s.tab === 'requests'
      ? `${t({ id: 'Request keluar aktif', en: 'Outgoing requests active' }, language)}: ${s.lists.outgoing_requests.length}`
      : s.tab === 'activity'
        ? t({ id: 'Feed aktivitas user (tanpa chat Kivoro).', en: 'User activity feed (without Kivoro conversations).' }, language)
        : t({ id: 'Gunakan tab untuk buka/tutup daftar sosial.', en: 'Use tabs to open/close social lists.' }, language);

  return (
    <div className="flex h-full flex-col gap-2 text-xs" data-testid="kivoro-social">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="text-sm font-bold">Kivoro Social</h3>
          <p className="text-[10px] text-sky-100/70">{t({ id: 'Teman Online, Friend List, Activity, dan Chat', en: 'Online Users, Friend List, Activity, and Chat' }, language)}</p>
        </div>
        <div className="flex items-center gap-1">
          <input
            aria-label={t({ id: 'Cari user/teman...', en: 'Search users/friends...' }, language)}
            placeholder={t({ id: 'Cari user/teman...', en: 'Search users/friends...' }, language)}
            className="rounded-md bg-slate-900/80 px-2 py-0.5"
            style={{ width: 180 }}
            value={s.search}
            onChange={(e) => s.setSearch(e.target.value)}
          />
          <button type="button" className={small} disabled={s.loading} onClick={() => void s.refresh()}>
            {s.loading ? t({ id: 'Refresh...', en: 'Refreshing...' }, language) : 'Refresh'}
          </button>
          <button type="button" className={small} onClick={onClose}>{t({ id: 'Tutup', en: 'Close' }, language)}</button>
        </div>
      </div>
      {!s.ready ? (
        <p data-testid="kivoro-social-not-ready">{t({ id: 'Fitur sosial butuh login cloud + koneksi internet aktif.', en: 'Social feature requires cloud login + active internet connection.' }, language)}</p>
      ) : (
        <>
          <div className="flex gap-1">
            {SOCIAL_TABS.map((tab) => (
              <button key={tab} type="button" aria-pressed={s.tab === tab} className={`${small} ${s.tab === tab ? 'bg-sky-400/50' : ''}`} onClick={() => s.setTab(tab)}>
                {`${t(TAB_LABELS[tab], language)} (${filtered[tab].length})`}
              </button>
            ))}
          </div>
          <ul className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto">
            {page.items.length === 0 ? <li className="text-sky-100/60">{t(EMPTY_TEXTS[s.tab], language)}</li> : page.items.map(row)}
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
            {t(
              {
                id: 'Chat teman sekarang menyatu di room chat utama. Buka teman dari tab Friend lalu tab chat akan muncul di atas room utama (maks 5 tab teman aktif).',
                en: 'Friend chat is now merged into the main chat room. Open a friend from the Friend tab and a chat tab will appear at the top of the main room (max 5 active friend tabs).',
              },
              language,
            )}
          </p>
        </>
      )}
    </div>
  );
}
