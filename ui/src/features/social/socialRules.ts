// The social views' rules: avatar moods, error and activity texts, search and pages, the friend
// profile and the limits of friend chat.
import { deriveEvolution, evolutionStageName } from '../../avatar/evolution';
import type { SocialEntry } from '../../controller/contracts';
import { fill, t, type Bilingual } from '../../types/language';
import { DEFAULT_PET_NAME } from '../../types/names';
import { clamp, isFiniteNumber } from '../../types/numbers';
import { ageInDays, xpRequiredForLevel } from '../../types/progressText';

export const SOCIAL_PAGE_SIZE = 8;
export const LEADERBOARD_PAGE_SIZE = 10;
export const MAX_FRIEND_TABS = 5;
export const FRIEND_MESSAGES_KEPT = 300;
export const SNAPSHOT_LIMITS = { online_limit: 120, friend_limit: 200, request_limit: 150, activity_limit: 180 };
export const FRIEND_CHAT_LIMIT = 80;
export const POLL_MS = { presence: 25_000, social: 15_000, friendChat: 8_000, leaderboard: 15_000 };

export const SOCIAL_AVATAR_MOODS = ['proud', 'excited', 'happy', 'playful', 'focused', 'curious', 'calm'] as const;

export type SocialTab = 'online' | 'requests' | 'friends' | 'activity';
export const SOCIAL_TABS: readonly SocialTab[] = ['online', 'requests', 'friends', 'activity'];

const num = (v: unknown, fallback: number) => (isFiniteNumber(v) ? v : fallback);
const lower = (v: unknown) => (typeof v === 'string' ? v.toLowerCase() : '');

export function socialAvatarMood(entry: SocialEntry): string {
  const bond = num(entry?.bond_points, 0);
  if (bond <= 20) return 'worried';
  if (bond <= 40) return 'curious';
  const index = Math.abs(num(entry?.rank, 0) * 17 + num(entry?.level, 1) * 13 + num(entry?.level_xp, 0) * 7 + num(entry?.user_id, 1) * 5) % 7;
  return SOCIAL_AVATAR_MOODS[Math.floor(index)];
}

// The look of a user's pet from that user's own numbers, the same on every machine.
export function socialEvolution(entry: SocialEntry, seedTime?: string | null) {
  return deriveEvolution({
    level: Math.max(1, Math.round(num(entry?.level, 1))),
    createdAt: entry?.companion_created_at || seedTime || String(entry?.user_id ?? ''),
    userName: entry?.user_name ?? null,
    companionName: entry?.companion_name ?? null,
  });
}

const SOCIAL_ERRORS: ReadonlyArray<{ codes: string[]; id: string; en: string }> = [
  { codes: ['auth_required', 'auth_invalid'], id: 'Sesi akun cloud berakhir. Login lagi ya.', en: 'Cloud session expired. Please login again.' },
  { codes: ['conflict'], id: 'Aksi bentrok dengan status pertemanan saat ini.', en: 'Action conflicts with current friendship state.' },
  { codes: ['not_found'], id: 'User atau data sosial tidak ditemukan.', en: 'User or social data was not found.' },
  { codes: ['forbidden'], id: 'Aksi ini belum diizinkan.', en: 'This action is not allowed yet.' },
  { codes: ['bad_request', 'invalid_request'], id: 'Permintaan tidak valid.', en: 'Request is invalid.' },
];
const SOCIAL_ERROR_OTHER = { id: 'Aksi sosial gagal. Coba lagi.', en: 'Social action failed. Please try again.' };

export function socialErrorText(language: string, code: string | null | undefined): string {
  const c = (code ?? '').trim() || 'request_failed';
  const row = SOCIAL_ERRORS.find((r) => r.codes.includes(c)) ?? SOCIAL_ERROR_OTHER;
  return t(row, language);
}

const ACTIVITY_TEXTS: Readonly<Record<string, Bilingual<string>>> = {
  feed: { id: '{actor} ngasih makan {companion}.{suffix}', en: '{actor} fed {companion}.{suffix}' },
  rest: { id: '{actor} ngasih {companion} istirahat.{suffix}', en: '{actor} let {companion} rest.{suffix}' },
  play: { id: '{actor} ngajak {companion} main.{suffix}', en: '{actor} played with {companion}.{suffix}' },
  challenge_win: { id: '{actor} menang challenge bareng {companion}.{suffix}', en: '{actor} won a challenge with {companion}.{suffix}' },
  challenge_fail: {
    id: '{actor} gagal challenge bareng {companion}, tapi tetap lanjut.{suffix}',
    en: '{actor} missed a challenge with {companion}, but kept going.{suffix}',
  },
};
const ACTIVITY_OTHER = { id: '{actor} punya update aktivitas baru untuk {companion}.{suffix}', en: '{actor} has a new {companion} activity update.{suffix}' };

export function socialActivityText(entry: SocialEntry, language: string, myUserId: number | null): string {
  const meta = entry?.metadata && typeof entry.metadata === 'object' ? entry.metadata : {};
  const parts: string[] = [];
  if (isFiniteNumber(meta.level)) parts.push(`Lv ${Math.max(1, Math.round(meta.level))}`);
  if (isFiniteNumber(meta.bond_points)) parts.push(`${t({ id: 'Ikatan', en: 'Bond' }, language)} ${clamp(Math.round(meta.bond_points), 0, 100)}/100`);
  const values = {
    actor: myUserId !== null && entry?.user_id === myUserId ? t({ id: 'Kamu', en: 'You' }, language) : String(entry?.user_name ?? 'User'),
    companion: String(entry?.companion_name || DEFAULT_PET_NAME),
    suffix: parts.length > 0 ? ` • ${parts.join(' • ')}` : '',
  };
  const known = ACTIVITY_TEXTS[entry?.activity_type ?? ''];
  if (known) return fill(t(known, language), values);
  const ownText = t({ id: meta.text_id, en: meta.text_en }, language);
  const own = typeof ownText === 'string' ? ownText.trim() : '';
  return own || fill(t(ACTIVITY_OTHER, language), values);
}

export const normalizeSearch = (text: string) => text.trim().toLowerCase();

export function matchesSocial(entry: SocialEntry, search: string, withActivityType = false): boolean {
  if (search === '') return true;
  const fields = [entry?.user_name, entry?.companion_name, entry?.username, ...(withActivityType ? [entry?.activity_type] : [])];
  return fields.some((f) => lower(f).includes(search));
}

export function leaderboardTier(entry: SocialEntry): number {
  const level = Math.max(1, Math.round(num(entry?.level, 1)));
  return Math.max(0, Math.round(isFiniteNumber(entry?.tier) ? entry.tier : Math.floor(level / 5)));
}

export function matchesLeaderboard(entry: SocialEntry, search: string): boolean {
  if (search === '') return true;
  const texts = [
    lower(entry?.user_name),
    lower(entry?.companion_name),
    lower(entry?.username),
    lower(entry?.public_user_id),
    String(Math.max(1, Math.round(num(entry?.rank, 1)))),
    String(Math.max(1, Math.round(num(entry?.level, 1)))),
    String(clamp(Math.round(num(entry?.bond_points, 0)), 0, 100)),
    String(leaderboardTier(entry)),
  ];
  return texts.some((t) => t.includes(search));
}

export interface Page<T> {
  items: T[];
  page: number;
  pages: number;
}

export function pageOf<T>(list: readonly T[], page: number, size: number): Page<T> {
  const pages = Math.max(1, Math.ceil(list.length / size));
  const p = clamp(Math.round(page) || 1, 1, pages);
  return { items: list.slice((p - 1) * size, p * size), page: p, pages };
}

export function keepLastMessages<T>(list: readonly T[]): T[] {
  return list.length > FRIEND_MESSAGES_KEPT ? list.slice(list.length - FRIEND_MESSAGES_KEPT) : [...list];
}

export interface FriendProfile {
  entry: SocialEntry & { level: number; level_xp: number; bond_points: number; active_days: number };
  tier: number;
  stageName: string;
  xpRequired: number;
  ageDays: number;
}

export function friendProfileOf(entry: SocialEntry, language: string, seedTime?: string | null, now = Date.now()): FriendProfile {
  const normal = {
    ...entry,
    level: Math.max(1, Math.round(num(entry?.level, 1))),
    level_xp: Math.max(0, Math.round(num(entry?.level_xp, 0))),
    bond_points: clamp(Math.round(num(entry?.bond_points, 0)), 0, 100),
    active_days: Math.max(1, Math.round(num(entry?.active_days, 1))),
  };
  const evolution = deriveEvolution({
    level: normal.level,
    createdAt: seedTime || normal.companion_created_at || String(normal.user_id ?? ''),
    userName: normal.user_name ?? null,
    companionName: normal.companion_name ?? null,
  });
  return {
    entry: normal,
    tier: evolution.tier,
    stageName: evolutionStageName(evolution.visual, language),
    xpRequired: xpRequiredForLevel(normal.level),
    ageDays: ageInDays(normal.companion_created_at, normal.active_days, now),
  };
}

export const xpPercent = (xp: number, required: number) => clamp(Math.round((xp / Math.max(1, required)) * 100), 0, 100);
