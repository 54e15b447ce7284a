// The panel's small formatting rules and the needs that fill while an activity runs.
import { clamp } from '../../types/numbers';
import { fill, t } from '../../types/language';

export { ageInDays, formatClockTime, formatDateTime, xpRequiredForLevel } from '../../types/progressText';

export function clampPercent(value: number): number {
  return clamp(Number.isFinite(value) ? value : 0, 0, 100);
}

interface ActivityFill {
  durationMs: number;
  hunger: number;
  energy: (energy: number) => number;
}

const ACTIVITY_FILLS: Readonly<Record<string, ActivityFill>> = {
  feeding: { durationMs: 60_000, hunger: 42, energy: () => 20 },
  resting: { durationMs: 140_000, hunger: -6, energy: () => 52 },
  forced_sleep: { durationMs: 200_000, hunger: -8, energy: (e) => Math.max(0, 55 - e) },
};

export interface NeedsInput {
  hunger?: number | null;
  energy?: number | null;
  activity_state?: string | null;
  activity_until?: string | null;
}

export function liveNeeds(p: NeedsInput | null | undefined, now: number): { hunger: number; energy: number } {
  const hunger = clampPercent(Number(p?.hunger ?? 0));
  const energy = clampPercent(Number(p?.energy ?? 0));
  const fill = ACTIVITY_FILLS[p?.activity_state ?? 'idle'];
  const end = p?.activity_until ? Date.parse(p.activity_until) : Number.NaN;
  if (!fill || Number.isNaN(end)) return { hunger, energy };
  const progress = clamp((now - (end - fill.durationMs)) / fill.durationMs, 0, 1);
  return {
    hunger: clamp(Math.round(hunger + fill.hunger * progress), 0, 100),
    energy: clamp(Math.round(energy + fill.energy(energy) * progress), 0, 100),
  };
}

export interface PlaceholderInput {
  language: string;
  petName: string;
  friendThread: boolean;
  friendName: string | null;
  online: boolean;
  holdToTalk: boolean;
  alwaysOnMic: boolean;
}

// The composer's placeholder: the first row whose condition holds.
const PLACEHOLDERS: ReadonlyArray<{ when: (p: PlaceholderInput) => boolean; id: string; en: string }> = [
  { when: (p) => p.friendThread, id: 'Kirim pesan ke {friend}...', en: 'Send a message to {friend}...' },
  {
    when: (p) => !p.online,
    id: 'Koneksi internet terputus. {name} menunggu online lagi...',
    en: 'Internet connection is down. {name} is waiting to be online again...',
  },
  { when: (p) => p.holdToTalk, id: 'Ketik atau tahan ikon mic untuk bicara...', en: 'Type or hold the mic icon to talk...' },
  { when: (p) => p.alwaysOnMic, id: 'Mic auto aktif, bicara saja seperti ngobrol biasa...', en: 'Auto mic is on, just talk naturally...' },
  { when: () => true, id: 'Ngobrol sama {name}...', en: 'Talk with {name}...' },
];

export function composerPlaceholder(p: PlaceholderInput): string {
  const row = PLACEHOLDERS.find((r) => r.when(p)) ?? PLACEHOLDERS[PLACEHOLDERS.length - 1];
  const friend = p.friendName?.trim() || t({ id: 'teman', en: 'your friend' }, p.language);
  return fill(t(row, p.language), { friend, name: p.petName });
}
