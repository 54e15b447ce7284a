// A user's pet drawn small from that user's own level, pet creation time and names.
import { CompanionAvatar } from '../../avatar/CompanionAvatar';
import type { SocialEntry } from '../../controller/contracts';
import { t } from '../../types/language';
import { clamp } from '../../types/numbers';
import { socialAvatarMood, socialEvolution } from './socialRules';

interface Props {
  entry: SocialEntry;
  language: string;
  size?: number;
  seedTime?: string | null;
  title?: string;
  onClick?(): void;
}

export function SocialAvatar({ entry, language, size = 32, seedTime, title, onClick }: Props) {
  const px = Math.max(24, Math.round(size));
  const evolution = socialEvolution(entry, seedTime);
  const bond = typeof entry?.bond_points === 'number' && Number.isFinite(entry.bond_points) ? clamp(entry.bond_points, 0, 100) : 30;
  const emotion = socialAvatarMood({ ...entry, rank: 1, bond_points: bond });
  const avatar = <CompanionAvatar emotion={emotion} size={px} evolution={evolution.visual} />;
  if (!onClick) return <span className="inline-block shrink-0 overflow-hidden rounded-full bg-white/10" style={{ width: px, height: px }}>{avatar}</span>;
  const label = title ?? t({ id: 'Lihat profil teman', en: 'View friend profile' }, language);
  return (
    <button type="button" title={label} aria-label={label} data-testid="kivoro-social-avatar" className="shrink-0 overflow-hidden rounded-full bg-white/10" style={{ width: px, height: px }} onClick={onClick}>
      {avatar}
    </button>
  );
}
