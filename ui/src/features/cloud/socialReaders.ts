// Readers of the cloud's social records and leaderboard entries: numbers rounded, texts
// trimmed, defaults filled, invalid entries dropped.
import type { FriendChatAttachment as ShownAttachment, FriendChatMessage as ShownMessage } from '../../controller/contracts';
import { positiveWhole } from './account';
import { isRecord } from './cloudRequest';

export const MAX_ATTACHMENT_BYTES = 33_554_432;

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const textOrNull = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v.trim() : null);
const atLeast = (v: unknown, min: number, fallback: number) => Math.max(min, Math.round(num(v) ?? fallback));

const RELATIONS = ['pending', 'pending_in', 'pending_out', 'friends', 'rejected', 'blocked'];
const ACTIVITIES = ['feed', 'rest', 'play', 'challenge_win', 'challenge_fail'];

export function readRelationStatus(v: unknown): string {
  const s = typeof v === 'string' ? v.trim().toLowerCase() : '';
  return RELATIONS.includes(s) ? s : 'none';
}

export interface SocialUser {
  user_id: number;
  public_user_id: string | null;
  username: string | null;
  user_name: string;
  companion_name: string;
  companion_created_at: string | null;
  level: number;
  level_xp: number;
  bond_points: number;
  active_days: number;
  is_online: boolean;
  last_seen_at: string | null;
  relation_status: string;
  friendship_id: number | null;
}

export function readSocialUser(v: unknown): SocialUser | null {
  if (!isRecord(v)) return null;
  const userId = positiveWhole(v.user_id);
  if (userId === null) return null;
  return {
    user_id: userId,
    public_user_id: textOrNull(v.public_user_id),
    username: textOrNull(v.username),
    user_name: textOrNull(v.user_name) ?? 'User',
    companion_name: textOrNull(v.companion_name) ?? 'Kivoro',
    companion_created_at: textOrNull(v.companion_created_at),
    level: atLeast(v.level, 1, 1),
    level_xp: atLeast(v.level_xp, 0, 0),
    bond_points: clamp(Math.round(num(v.bond_points) ?? 20), 0, 100),
    active_days: atLeast(v.active_days, 1, 1),
    is_online: v.is_online === true,
    last_seen_at: textOrNull(v.last_seen_at),
    relation_status: readRelationStatus(v.relation_status),
    friendship_id: positiveWhole(v.friendship_id),
  };
}

export interface SocialFriend extends SocialUser {
  friendship_id: number;
  accepted_at: string | null;
  last_message_at: string | null;
}

export function readFriend(v: unknown): SocialFriend | null {
  const user = readSocialUser(v);
  if (!user || user.friendship_id === null || !isRecord(v)) return null;
  return { ...user, friendship_id: user.friendship_id, accepted_at: textOrNull(v.accepted_at), last_message_at: textOrNull(v.last_message_at) };
}

export interface FriendRequest extends SocialUser {
  request_id: number;
  requested_at: string | null;
}

export function readFriendRequest(v: unknown): FriendRequest | null {
  const user = readSocialUser(v);
  const requestId = isRecord(v) ? positiveWhole(v.request_id) : null;
  if (!user || requestId === null || !isRecord(v)) return null;
  return { ...user, request_id: requestId, requested_at: textOrNull(v.requested_at) };
}

export interface SocialActivity extends SocialUser {
  id: number;
  activity_type: string;
  metadata: Record<string, unknown>;
  created_at: string | null;
}

export function readActivity(v: unknown): SocialActivity | null {
  if (!isRecord(v)) return null;
  const id = positiveWhole(v.id);
  const user = readSocialUser(v);
  if (id === null || !user) return null;
  const type = typeof v.activity_type === 'string' ? v.activity_type.trim().toLowerCase() : '';
  return {
    ...user,
    id,
    activity_type: ACTIVITIES.includes(type) ? type : 'status',
    metadata: isRecord(v.metadata) ? v.metadata : {},
    created_at: textOrNull(v.created_at),
  };
}

export interface FriendChatAttachment extends ShownAttachment {
  mime_type: string;
  text_excerpt: string | null;
  preview_image_data_url: string | null;
  video_duration_sec: number | null;
  video_width: number | null;
  video_height: number | null;
}

export interface FriendChatMessage extends ShownMessage {
  attachments: FriendChatAttachment[];
}

const wholeOrNull = (v: unknown) => (num(v) === null ? null : Math.round(v as number));

export function readFriendChatMessage(v: unknown): FriendChatMessage | null {
  if (!isRecord(v)) return null;
  const id = positiveWhole(v.id);
  const sender = positiveWhole(v.sender_user_id);
  if (id === null || sender === null || typeof v.created_at !== 'string') return null;
  const attachments: FriendChatAttachment[] = [];
  (Array.isArray(v.attachments) ? v.attachments : []).forEach((a, index) => {
    if (!isRecord(a)) return;
    const name = textOrNull(a.name);
    const kind = typeof a.kind === 'string' ? a.kind : '';
    const mime = textOrNull(a.mime_type);
    const size = num(a.size_bytes);
    if (!name || !['image', 'video', 'file'].includes(kind) || !mime || size === null || size < 0) return;
    attachments.push({
      id: textOrNull(a.id) ?? `social-${id}-${index}`,
      name,
      kind,
      mime_type: mime,
      size_bytes: Math.min(MAX_ATTACHMENT_BYTES, Math.round(size)),
      text_excerpt: typeof a.text_excerpt === 'string' ? a.text_excerpt : null,
      preview_image_data_url: textOrNull(a.preview_image_data_url),
      video_duration_sec: num(a.video_duration_sec),
      video_width: wholeOrNull(a.video_width),
      video_height: wholeOrNull(a.video_height),
    });
  });
  const text = typeof v.message_text === 'string' ? v.message_text.trim() : '';
  if (text === '' && attachments.length === 0) return null;
  return { id, sender_user_id: sender, message_text: text, attachments, created_at: v.created_at };
}

export interface LeaderboardEntry {
  rank: number;
  user_id: number;
  public_user_id: string | null;
  username: string | null;
  companion_created_at: string | null;
  avatar_seed: string | null;
  user_name: string;
  companion_name: string;
  avatar_theme: string;
  level: number;
  level_xp: number;
  tier: number;
  bond_points: number;
  active_days: number;
  last_seen_at: string | null;
}

// Every field has a default, so no entry is dropped.
export function readLeaderboardEntry(v: unknown): LeaderboardEntry {
  const r = isRecord(v) ? v : {};
  const level = atLeast(r.level, 1, 1);
  return {
    rank: atLeast(r.rank, 1, 1),
    user_id: atLeast(r.user_id, 1, 1),
    public_user_id: textOrNull(r.public_user_id),
    username: textOrNull(r.username),
    companion_created_at: textOrNull(r.companion_created_at),
    avatar_seed: textOrNull(r.avatar_seed),
    user_name: textOrNull(r.user_name) ?? 'User',
    companion_name: textOrNull(r.companion_name) ?? 'Kivoro',
    avatar_theme: textOrNull(r.avatar_theme) ?? 'neon',
    level,
    level_xp: atLeast(r.level_xp, 0, 0),
    tier: num(r.tier) === null ? Math.floor(level / 5) : Math.max(0, Math.round(r.tier as number)),
    bond_points: clamp(Math.round(num(r.bond_points) ?? 0), 0, 100),
    active_days: atLeast(r.active_days, 1, 1),
    last_seen_at: textOrNull(r.last_seen_at),
  };
}

export function readList<T>(v: unknown, reader: (item: unknown) => T | null): T[] {
  if (!Array.isArray(v)) return [];
  return v.map(reader).filter((x): x is T => x !== null);
}
