// Readers of the cloud's social records and leaderboard entries: numbers rounded and held to
// their ranges, texts trimmed and cut to their lengths, defaults filled, invalid entries dropped,
// lists no longer than asked for.
import type {
  FriendRequest,
  LeaderboardEntry,
  SocialActivity,
  SocialChatAttachment,
  SocialChatMessage,
  SocialFriend,
  SocialUser,
} from '../../controller/contracts';
import { DEFAULT_PET_NAME } from '../../types/names';
import { isRecord } from '../../types/guards';
import { LABEL_CHARS, NAME_CHARS, counter, finiteNumber as num, plainValues, positiveWhole, textIn, wholeIn } from './replyFields';

export const MAX_ATTACHMENT_BYTES = 33_554_432;
export const MAX_SENT_ATTACHMENTS = 4;
export const MAX_PREVIEW_CHARS = 220_000;
// A friend's message is held to the length of a chat text.
export const MESSAGE_CHARS = 32_000;
const FILE_NAME_CHARS = 255;
const EXCERPT_CHARS = 800;
const MIME_CHARS = 255;
// An activity's metadata keeps at most this many plain values (no nested records or lists).
const METADATA_KEYS = 32;
const METADATA_TEXT_CHARS = 400;
const VIDEO_SIDE_MAX = 100_000;
const VIDEO_SECONDS_MAX = 86_400;

const label = (v: unknown) => textIn(v, LABEL_CHARS);
const name = (v: unknown) => textIn(v, NAME_CHARS);
const atLeast = (v: unknown, min: number, fallback: number) => counter(v, min) ?? fallback;
const meter = (v: unknown, fallback: number) => wholeIn(v, 0, 100) ?? fallback;

const RELATIONS = ['pending', 'pending_in', 'pending_out', 'friends', 'rejected', 'blocked'];
const ACTIVITIES = ['feed', 'rest', 'play', 'challenge_win', 'challenge_fail'];

export function readRelationStatus(v: unknown): string {
  const s = typeof v === 'string' ? v.trim().toLowerCase() : '';
  return RELATIONS.includes(s) ? s : 'none';
}

export function readSocialUser(v: unknown): SocialUser | null {
  if (!isRecord(v)) return null;
  const userId = positiveWhole(v.user_id);
  if (userId === null) return null;
  return {
    user_id: userId,
    public_user_id: label(v.public_user_id),
    username: label(v.username),
    user_name: name(v.user_name) ?? 'User',
    companion_name: name(v.companion_name) ?? DEFAULT_PET_NAME,
    companion_created_at: label(v.companion_created_at),
    level: atLeast(v.level, 1, 1),
    level_xp: atLeast(v.level_xp, 0, 0),
    bond_points: meter(v.bond_points, 20),
    active_days: atLeast(v.active_days, 1, 1),
    is_online: v.is_online === true,
    last_seen_at: label(v.last_seen_at),
    relation_status: readRelationStatus(v.relation_status),
    friendship_id: positiveWhole(v.friendship_id),
  };
}

export function readFriend(v: unknown): SocialFriend | null {
  const user = readSocialUser(v);
  if (!user || user.friendship_id === null || !isRecord(v)) return null;
  return { ...user, friendship_id: user.friendship_id, accepted_at: label(v.accepted_at), last_message_at: label(v.last_message_at) };
}

export function readFriendRequest(v: unknown): FriendRequest | null {
  const user = readSocialUser(v);
  const requestId = isRecord(v) ? positiveWhole(v.request_id) : null;
  if (!user || requestId === null || !isRecord(v)) return null;
  return { ...user, request_id: requestId, requested_at: label(v.requested_at) };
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
    metadata: plainValues(v.metadata, METADATA_KEYS, METADATA_TEXT_CHARS),
    created_at: label(v.created_at),
  };
}

function readAttachment(a: unknown, messageId: number, index: number): SocialChatAttachment | null {
  if (!isRecord(a)) return null;
  const fileName = textIn(a.name, FILE_NAME_CHARS);
  const kind = typeof a.kind === 'string' ? a.kind : '';
  const mime = textIn(a.mime_type, MIME_CHARS);
  const size = num(a.size_bytes);
  if (!fileName || !['image', 'video', 'file'].includes(kind) || !mime || size === null || size < 0) return null;
  const preview = typeof a.preview_image_data_url === 'string' && a.preview_image_data_url.length <= MAX_PREVIEW_CHARS ? textIn(a.preview_image_data_url, MAX_PREVIEW_CHARS) : null;
  const duration = num(a.video_duration_sec);
  return {
    id: label(a.id) ?? `social-${messageId}-${index}`,
    name: fileName,
    kind,
    mime_type: mime,
    size_bytes: Math.min(MAX_ATTACHMENT_BYTES, Math.round(size)),
    text_excerpt: typeof a.text_excerpt === 'string' ? textIn(a.text_excerpt, EXCERPT_CHARS) : null,
    preview_image_data_url: preview,
    video_duration_sec: duration === null ? null : Math.min(VIDEO_SECONDS_MAX, Math.max(0, duration)),
    video_width: wholeIn(a.video_width, 0, VIDEO_SIDE_MAX),
    video_height: wholeIn(a.video_height, 0, VIDEO_SIDE_MAX),
  };
}

export function readFriendChatMessage(v: unknown): SocialChatMessage | null {
  if (!isRecord(v)) return null;
  const id = positiveWhole(v.id);
  const sender = positiveWhole(v.sender_user_id);
  if (id === null || sender === null || typeof v.created_at !== 'string') return null;
  const attachments: SocialChatAttachment[] = [];
  (Array.isArray(v.attachments) ? v.attachments : []).forEach((a, index) => {
    const read = attachments.length < MAX_SENT_ATTACHMENTS ? readAttachment(a, id, index) : null;
    if (read) attachments.push(read);
  });
  const text = textIn(v.message_text, MESSAGE_CHARS) ?? '';
  if (text === '' && attachments.length === 0) return null;
  return { id, sender_user_id: sender, message_text: text, attachments, created_at: label(v.created_at) ?? '' };
}

// Every field has a default, so no entry is dropped.
export function readLeaderboardEntry(v: unknown): LeaderboardEntry {
  const r = isRecord(v) ? v : {};
  const level = atLeast(r.level, 1, 1);
  return {
    rank: atLeast(r.rank, 1, 1),
    user_id: wholeIn(r.user_id, 1, Number.MAX_SAFE_INTEGER) ?? 1,
    public_user_id: label(r.public_user_id),
    username: label(r.username),
    companion_created_at: label(r.companion_created_at),
    avatar_seed: label(r.avatar_seed),
    user_name: name(r.user_name) ?? 'User',
    companion_name: name(r.companion_name) ?? DEFAULT_PET_NAME,
    avatar_theme: label(r.avatar_theme) ?? 'neon',
    level,
    level_xp: atLeast(r.level_xp, 0, 0),
    tier: atLeast(r.tier, 0, Math.floor(level / 5)),
    bond_points: meter(r.bond_points, 0),
    active_days: atLeast(r.active_days, 1, 1),
    last_seen_at: label(r.last_seen_at),
  };
}

// The valid entries among the first `max` of a list.
export function readList<T>(v: unknown, reader: (item: unknown) => T | null, max: number): T[] {
  if (!Array.isArray(v)) return [];
  return v
    .slice(0, max)
    .map(reader)
    .filter((x): x is T => x !== null);
}
