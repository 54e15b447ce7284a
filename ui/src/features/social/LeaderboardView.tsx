// The leaderboard: refreshed at once and every 15 s while open, searched, in pages of ten.
import { useEffect, useRef, useState } from 'react';
import type { PanelOverlayProps, SocialEntry } from '../../controller/contracts';
import { evolutionStageName } from '../../avatar/evolution';
import { t } from '../../types/language';
import { petNameOf } from '../../types/names';
import { clamp } from '../../types/numbers';
import { useSocialSession } from './FriendChatScope';
import { SocialAvatar } from './SocialAvatar';
import {
  LEADERBOARD_PAGE_SIZE,
  leaderboardTier,
  matchesLeaderboard,
  normalizeSearch,
  pageOf,
  POLL_MS,
  socialEvolution,
} from './socialRules';

const small = 'rounded-md bg-sky-500/30 px-2 py-0.5 text-[10px] font-semibold disabled:opacity-50';

export function LeaderboardView(p: PanelOverlayProps) {
  const lang = p.config.language;
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const session = useSocialSession();
  // The props' callback is new on every render: the poll calls the latest one, and keeps its period.
  const refresh = p.onRefreshLeaderboard;
  const refreshNow = useRef(refresh);
  refreshNow.current = refresh;
  useEffect(() => {
    const run = () => refreshNow.current();
    run();
    const timer = window.setInterval(run, POLL_MS.leaderboard);
    return () => window.clearInterval(timer);
  }, []);

  const entries: SocialEntry[] = p.leaderboard ?? [];
  const q = normalizeSearch(search);
  const matched = entries.filter((e) => matchesLeaderboard(e, q));
  const shown = pageOf(matched, page, LEADERBOARD_PAGE_SIZE);
  const petName = petNameOf(p.config);
  const open = (e: SocialEntry) => session?.showProfile({ ...e, is_online: false }, e.avatar_seed);

  return (
    <div className="relative flex h-full flex-col gap-2 text-xs" data-testid="kivoro-leaderboard">
      <div className="flex items-start justify-between">
        <div>
          <h3 className="text-sm font-bold">Leaderboard</h3>
          <p className="text-[10px] text-sky-100/70">{t({ id: `${petName} Tertinggi`, en: `Top ${petName}` }, lang)}</p>
        </div>
        <div className="flex gap-1">
          <button type="button" className={small} onClick={() => refresh()}>Refresh</button>
          <button type="button" data-testid="kivoro-leaderboard-close" className={small} onClick={p.onCloseOverlay}>{t({ id: 'Tutup', en: 'Close' }, lang)}</button>
        </div>
      </div>
      <div className="flex items-center gap-2">
        <input
          className="min-w-0 flex-1 rounded-md bg-slate-900/80 px-2 py-0.5"
          aria-label={t({ id: 'Cari nama user/kivoro/level/rank...', en: 'Search user/kivoro/level/rank...' }, lang)}
          placeholder={t({ id: 'Cari nama user/kivoro/level/rank...', en: 'Search user/kivoro/level/rank...' }, lang)}
          value={search}
          onChange={(e) => {
            setSearch(e.target.value);
            setPage(1);
          }}
        />
        <span>
          {matched.length} {t({ id: 'data', en: 'items' }, lang)}
        </span>
      </div>
      <ul className="flex min-h-0 flex-1 flex-col gap-1 overflow-y-auto">
        {entries.length === 0 ? (
          <li>{t({ id: 'Leaderboard belum tersedia.', en: 'Leaderboard is not available yet.' }, lang)}</li>
        ) : matched.length === 0 ? (
          <li>{t({ id: 'Data tidak ditemukan untuk pencarian ini.', en: 'No leaderboard match for this search.' }, lang)}</li>
        ) : (
          shown.items.map((e) => (
            <li key={`${e.rank}-${e.user_id}`} data-testid="kivoro-leaderboard-entry" className="flex items-center gap-2 rounded-lg bg-white/5 px-2 py-1">
              <span className="w-7 font-bold">#{e.rank}</span>
              <SocialAvatar
                entry={e}
                language={lang}
                size={52}
                seedTime={e.avatar_seed || e.companion_created_at}
                title={t({ id: 'Lihat detail progres user', en: 'View user progress details' }, lang)}
                onClick={() => open(e)}
              />
              <div className="min-w-0 flex-1">
                <button type="button" className="truncate font-semibold" onClick={() => open(e)}>
                  {e.user_name}
                </button>
                <div className="text-[10px] text-sky-100/60">{e.username ? `@${e.username}` : '-'}</div>
                <div className="text-[10px]">
                  {e.companion_name} • {evolutionStageName(socialEvolution(e, e.avatar_seed).visual, lang)}
                </div>
                <div className="text-[10px] text-sky-100/70">
                  Lv {e.level} • Tier {leaderboardTier(e)} • {t({ id: 'Ikatan', en: 'Bond' }, lang)} {clamp(Math.round(e.bond_points ?? 0), 0, 100)}/100
                </div>
              </div>
            </li>
          ))
        )}
      </ul>
      <div className="flex items-center justify-between">
        <button type="button" className={small} disabled={shown.page <= 1} onClick={() => setPage(shown.page - 1)}>Prev</button>
        <span>
          {t({ id: 'Halaman', en: 'Page' }, lang)} {shown.page}/{shown.pages}
        </span>
        <button type="button" className={small} disabled={shown.page >= shown.pages} onClick={() => setPage(shown.page + 1)}>Next</button>
      </div>
    </div>
  );
}
