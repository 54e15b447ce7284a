// The panel's header: the pet's name and numbers, the XP bar and the round buttons.
import { Gamepad2, Settings, Trophy, Users, type LucideIcon } from 'lucide-react';
import { useRef } from 'react';
import type { PanelOverlayName } from '../../controller/contracts';
import { t } from '../../types/language';
import { useHeaderDrag } from './useHeaderDrag';
import { useHeaderKeptOnScreen } from './useHeaderKeptOnScreen';

export interface HeaderNumbers {
  petName: string;
  userLabel: string;
  age: number;
  bond: number;
  level: number;
  tier: number;
  xp: number;
  xpRequired: number;
  xpPercent: number;
  stageName: string;
  nextLevel: number;
}

interface Props {
  language: string;
  online: boolean;
  inShell: boolean;
  n: HeaderNumbers;
  available: Record<PanelOverlayName, boolean>;
  onOpen(name: PanelOverlayName): void;
  onClose(): void;
}

const BUTTONS: ReadonlyArray<{ name: PanelOverlayName; icon: LucideIcon; id: string; en: string }> = [
  { name: 'social', icon: Users, id: 'Teman Online', en: 'Online Friends' },
  { name: 'leaderboard', icon: Trophy, id: 'Leaderboard', en: 'Leaderboard' },
  { name: 'miniGame', icon: Gamepad2, id: 'Mini Game', en: 'Mini Game' },
  { name: 'settings', icon: Settings, id: 'Pengaturan', en: 'Settings' },
];

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0 rounded-lg bg-white/5 px-1 py-0.5" title={`${label}: ${value}`}>
      <div className="truncate text-[9px] uppercase leading-3 text-sky-100/55">{label}</div>
      <div className="truncate text-[12px] font-semibold leading-4">{value}</div>
    </div>
  );
}

export function PanelHeader({ language, online, inShell, n, available, onOpen, onClose }: Props) {
  const startDrag = useHeaderDrag(inShell);
  const header = useRef<HTMLElement>(null);
  useHeaderKeptOnScreen(header, inShell);
  return (
    <header ref={header} data-testid="kivoro-panel-header" className="cursor-grab select-none" onPointerDown={startDrag}>
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <div className="flex items-center gap-2">
            <h2 className="truncate text-[16px] font-bold leading-5">{n.petName}</h2>
            <span
              data-testid="kivoro-panel-online"
              className={`whitespace-nowrap rounded-full px-2 py-0.5 text-[10px] font-semibold ${online ? 'bg-emerald-400/25 text-emerald-100' : 'bg-rose-500/30 text-rose-100'}`}
            >
              {online ? 'Online' : t({ id: 'Offline (Terbatas)', en: 'Offline (Limited)' }, language)}
            </span>
          </div>
          <p className="text-[9px] leading-3 tracking-[0.2em] text-sky-100/55">YOUR LIVING AI FRIEND ON DESKTOP</p>
        </div>
        <div className="flex shrink-0 gap-1">
          {BUTTONS.map((b) => (
            <button
              key={b.name}
              type="button"
              data-testid={`kivoro-open-${b.name === 'miniGame' ? 'games' : b.name}`}
              title={t(b, language)}
              aria-label={t(b, language)}
              disabled={!available[b.name]}
              className="h-7 w-7 rounded-full bg-white/10 text-[12px] hover:bg-white/20 disabled:opacity-35"
              onClick={() => onOpen(b.name)}
            >
              <b.icon size={14} className="mx-auto block" />
            </button>
          ))}
          <button
            type="button"
            data-testid="kivoro-panel-close"
            title={t({ id: 'Tutup', en: 'Close' }, language)}
            aria-label={t({ id: 'Tutup', en: 'Close' }, language)}
            className="h-7 w-7 rounded-full bg-white/10 hover:bg-white/20"
            onClick={onClose}
          >
            ×
          </button>
        </div>
      </div>
      {/* The two name tiles and the four numbers share one row, so the thread keeps its room. */}
      <div className="mt-1.5 flex gap-1">
        <div className="grid min-w-0 flex-[5] grid-cols-2 gap-1">
          <Tile label={t({ id: 'Kamu', en: 'You' }, language)} value={n.userLabel} />
          <Tile label={t({ id: 'Nama Kivoro', en: 'Kivoro Name' }, language)} value={n.petName} />
        </div>
        <div className="grid min-w-0 flex-[7] grid-cols-4 gap-1" data-testid="kivoro-panel-numbers">
          <Tile label={t({ id: 'Umur', en: 'Age' }, language)} value={`${n.age} ${t({ id: 'hari', en: 'days' }, language)}`} />
          <Tile label={t({ id: 'Ikatan', en: 'Bond' }, language)} value={`${n.bond}/100`} />
          <Tile label="Level" value={String(n.level)} />
          <Tile label="Tier" value={String(n.tier)} />
        </div>
      </div>
      <div className="mt-1.5">
        <div className="flex items-center gap-2 text-[10px] leading-3 text-sky-100/70">
          <span className="shrink-0">{t({ id: 'Progress XP', en: 'XP Progress' }, language)}</span>
          <div className="h-1 min-w-0 flex-1 overflow-hidden rounded-full bg-slate-900/60">
            <div className="h-full rounded-full bg-gradient-to-r from-cyan-300 to-violet-400" style={{ width: `${n.xpPercent}%` }} />
          </div>
          <span className="shrink-0" data-testid="kivoro-panel-xp">
            {n.xp} / {n.xpRequired}
          </span>
        </div>
        <p className="mt-0.5 truncate text-[10px] leading-3 text-sky-100/60">
          {n.stageName} • {t({ id: 'Upgrade berikutnya Lv', en: 'Next upgrade Lv' }, language)} {n.nextLevel}
        </p>
      </div>
    </header>
  );
}
