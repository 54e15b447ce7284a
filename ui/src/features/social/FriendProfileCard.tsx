// The friend profile card: the user's pet, tier, stage, four tiles, XP and identity lines.
import { pickText } from '../../types/language';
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
  const say = (id: string, en: string) => pickText(language, id, en);
  const e = profile.entry;
  return (
    <div className="absolute inset-0 z-50 flex items-center justify-center bg-slate-950/60" data-testid="kivoro-friend-profile" onClick={onClose}>
      <div className="w-[92%] rounded-xl border border-sky-300/25 bg-slate-900 p-3 text-xs" onClick={(ev) => ev.stopPropagation()}>
        <div className="flex items-start justify-between gap-2">
          <div>
            <h3 className="text-sm font-bold">{say('Profil Teman', 'Friend Profile')}</h3>
            <p className="text-sky-100/70">
              {e.user_name} • {e.companion_name}
            </p>
          </div>
          <div className="flex gap-1">
            {isFriend && (
              <button type="button" className="rounded bg-sky-500/30 px-2 py-0.5" onClick={onOpenChat}>
                {say('Buka Chat', 'Open Chat')}
              </button>
            )}
            <button type="button" className="rounded bg-white/10 px-2 py-0.5" onClick={onClose}>
              {say('Tutup', 'Close')}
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
          <Tile label={say('Umur', 'Age')} value={`${profile.ageDays} ${say('hari', 'days')}`} />
          <Tile label={say('Ikatan', 'Bond')} value={`${e.bond_points}/100`} />
          <Tile label="Level" value={String(e.level)} />
          <Tile label={say('Hari Aktif', 'Active Days')} value={String(e.active_days)} />
        </div>
        <div className="mt-2">
          <div className="flex justify-between text-[10px]">
            <span>{say('Progress XP', 'XP Progress')}</span>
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
          {say('Terakhir aktif', 'Last active')} {formatDateTime(e.last_seen_at, language)}
        </p>
        <p>
          {say(`${e.companion_name} lahir`, `${e.companion_name} born`)} {formatDateTime(e.companion_created_at, language)}
        </p>
      </div>
    </div>
  );
}
