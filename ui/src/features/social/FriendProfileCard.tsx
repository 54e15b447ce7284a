// The friend profile card: the user's pet, tier, stage, four tiles, XP and identity lines.
import { t } from '../../types/language';
import { formatDateTime } from '../../types/progressText';
import { SocialAvatar } from './SocialAvatar';
import { xpPercent, type FriendProfile } from './socialRules';

interface Props {
  profile: FriendProfile;
  language: string;
  online: boolean;
  isFriend: boolean;
  onOpenChat(): void;
  onClose(): void;
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg bg-white/5 px-2 py-1">
      <div className="text-[9px] uppercase text-sky-100/60">{label}</div>
      <div className="text-xs font-semibold">{value}</div>
    </div>
  );
}

export function FriendProfileCard({ profile, language, online, isFriend, onOpenChat, onClose }: Props) {
  const e = profile.entry;
  return (
    <div className="absolute inset-0 z-50 flex items-center justify-center bg-slate-950/60" data-testid="kivoro-friend-profile" onClick={onClose}>
      <div className="w-[92%] rounded-xl border border-sky-300/25 bg-slate-900 p-3 text-xs" onClick={(ev) => ev.stopPropagation()}>
        <div className="flex items-start justify-between gap-2">
          <div>
            <h3 className="text-sm font-bold">{t({ id: 'Profil Teman', en: 'Friend Profile' }, language)}</h3>
            <p className="text-sky-100/70">
              {e.user_name} • {e.companion_name}
            </p>
          </div>
          <div className="flex gap-1">
            {isFriend && (
              <button type="button" className="rounded bg-sky-500/30 px-2 py-0.5" onClick={onOpenChat}>
                {t({ id: 'Buka Chat', en: 'Open Chat' }, language)}
              </button>
            )}
            <button type="button" className="rounded bg-white/10 px-2 py-0.5" onClick={onClose}>
              {t({ id: 'Tutup', en: 'Close' }, language)}
            </button>
          </div>
        </div>
        <div className="mt-2 flex items-center gap-2">
          <SocialAvatar entry={e} language={language} size={58} seedTime={e.companion_created_at || e.last_seen_at || String(e.user_id)} />
          <div>
            <div className="font-semibold">{e.user_name}</div>
            <div>
              {e.companion_name} • Tier {profile.tier}
            </div>
            <div className="text-sky-100/70">{profile.stageName}</div>
            <span className={`rounded-full px-2 text-[10px] ${online ? 'bg-emerald-400/25' : 'bg-slate-500/30'}`}>{online ? 'Online' : 'Offline'}</span>
          </div>
        </div>
        <div className="mt-2 grid grid-cols-4 gap-1">
          <Tile label={t({ id: 'Umur', en: 'Age' }, language)} value={`${profile.ageDays} ${t({ id: 'hari', en: 'days' }, language)}`} />
          <Tile label={t({ id: 'Ikatan', en: 'Bond' }, language)} value={`${e.bond_points}/100`} />
          <Tile label="Level" value={String(e.level)} />
          <Tile label={t({ id: 'Hari Aktif', en: 'Active Days' }, language)} value={String(e.active_days)} />
        </div>
        <div className="mt-2">
          <div className="flex justify-between text-[10px]">
            <span>{t({ id: 'Progress XP', en: 'XP Progress' }, language)}</span>
            <span>
              {e.level_xp} / {profile.xpRequired}
            </span>
          </div>
          <div className="h-1.5 rounded-full bg-slate-800">
            <div className="h-full rounded-full bg-cyan-300" style={{ width: `${xpPercent(e.level_xp, profile.xpRequired)}%` }} />
          </div>
        </div>
        <p className="mt-2">Username: {e.username || '-'}</p>
        <p>ID: {e.public_user_id || '-'}</p>
        <p>
          {t({ id: 'Terakhir aktif', en: 'Last active' }, language)} {formatDateTime(e.last_seen_at, language)}
        </p>
        <p>
          {t({ id: `${e.companion_name} lahir`, en: `${e.companion_name} born` }, language)} {formatDateTime(e.companion_created_at, language)}
        </p>
      </div>
    </div>
  );
}
