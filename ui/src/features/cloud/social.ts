// Presence, the social snapshot, friend requests, activities, friend chat and the leaderboard.
// Every social call needs a session; a 401 removes it and the call gives up.
import { type CloudPreferences, CloudCodeError, ensureCloudSession } from './account';
import { isRecord } from '../../types/guards';
import { clamp, isFiniteNumber } from '../../types/numbers';
import { cloudRequest, httpStatusOf, replyData } from './cloudRequest';
import { isCloudConfigured } from './cloudSettings';
import { positiveWhole } from './replyFields';
import { removeSession } from './sessionStore';
import type { LeaderboardEntry, OutgoingAttachment, SocialChat, SocialChatMessage, SocialResult, SocialSnapshot } from '../../controller/contracts';
import {
  MAX_ATTACHMENT_BYTES,
  MAX_PREVIEW_CHARS,
  MAX_SENT_ATTACHMENTS,
  readActivity,
  readFriend,
  readFriendChatMessage,
  readFriendRequest,
  readLeaderboardEntry,
  readList,
  readRelationStatus,
  readSocialUser,
} from './socialReaders';

const CODES: Record<number, string> = { 400: 'bad_request', 401: 'auth_invalid', 403: 'forbidden', 404: 'not_found', 409: 'conflict' };

export function socialCode(error: unknown): string {
  if (error instanceof CloudCodeError && error.message === 'cloud_auth_required') return 'auth_required';
  const status = httpStatusOf(error);
  return status !== null && CODES[status] ? CODES[status] : 'request_failed';
}

const limitOf = (v: unknown, lo: number, hi: number, fallback: number) =>
  clamp(Math.round(isFiniteNumber(v) ? v : fallback), lo, hi);

// A social call with the session: 401 removes the session.
async function social<T>(preferences: CloudPreferences | null, call: (s: Awaited<ReturnType<typeof ensureCloudSession>>) => Promise<T>): Promise<T> {
  const session = await ensureCloudSession(preferences);
  try {
    return await call(session);
  } catch (error) {
    if (httpStatusOf(error) === 401) await removeSession();
    throw error;
  }
}

async function action<T extends object>(preferences: CloudPreferences | null, run: (s: Awaited<ReturnType<typeof ensureCloudSession>>) => Promise<SocialResult<T>>): Promise<SocialResult<T>> {
  if (!isCloudConfigured()) return { ok: false, code: 'cloud_not_configured' };
  try {
    return await social(preferences, run);
  } catch (error) {
    return { ok: false, code: socialCode(error) };
  }
}

export async function pingPresence(preferences: CloudPreferences | null, input: { online?: boolean; status_text?: string | null } = {}): Promise<boolean> {
  if (!isCloudConfigured()) return false;
  try {
    await social(preferences, (s) =>
      cloudRequest('/v1/social/presence/ping', { method: 'POST', body: { online: input.online !== false, status_text: input.status_text ?? null } }, s),
    );
    return true;
  } catch {
    return false;
  }
}

export async function fetchSocialSnapshot(
  preferences: CloudPreferences | null,
  input: { online_limit?: number; request_limit?: number; friend_limit?: number; activity_limit?: number; query?: string } = {},
): Promise<SocialSnapshot | null> {
  if (!isCloudConfigured()) return null;
  const online = limitOf(input.online_limit, 1, 300, 80);
  const requests = limitOf(input.request_limit, 1, 300, 120);
  const friends = limitOf(input.friend_limit, 1, 500, 160);
  const activities = limitOf(input.activity_limit, 1, 250, 120);
  const q = (input.query ?? '').trim();
  try {
    return await social(preferences, async (s) => {
      const [o, f, r, a] = await Promise.all([
        cloudRequest(`/v1/social/online-users?limit=${online}${q ? `&q=${encodeURIComponent(q)}` : ''}`, {}, s),
        cloudRequest(`/v1/social/friends?limit=${friends}`, {}, s),
        cloudRequest(`/v1/social/requests?limit=${requests}`, {}, s),
        cloudRequest(`/v1/social/activity?limit=${activities}`, {}, s),
      ]);
      const req = isRecord(r.data) ? r.data : {};
      return {
        online_users: readList(o.data, readSocialUser, online),
        friends: readList(f.data, readFriend, friends),
        incoming_requests: readList(req.incoming, readFriendRequest, requests),
        outgoing_requests: readList(req.outgoing, readFriendRequest, requests),
        activities: readList(a.data, readActivity, activities),
      };
    });
  } catch {
    return null;
  }
}

export function postSocialActivity(preferences: CloudPreferences | null, input: { activity_type: string; metadata?: Record<string, unknown> | null }): Promise<SocialResult> {
  return action(preferences, async (s) => {
    await cloudRequest('/v1/social/activity', { method: 'POST', body: { activity_type: input.activity_type, metadata: input.metadata ?? {} } }, s);
    return { ok: true };
  });
}

export function sendFriendRequest(
  preferences: CloudPreferences | null,
  target: { user_id?: number | null; username?: string | null; public_user_id?: string | null },
): Promise<SocialResult<{ relation_status: string; auto_accepted: boolean }>> {
  return action<{ relation_status: string; auto_accepted: boolean }>(preferences, async (s) => {
    const reply = await cloudRequest('/v1/social/request', {
      method: 'POST',
      body: { target_user_id: target.user_id ?? null, target_username: target.username ?? null, target_public_user_id: target.public_user_id ?? null },
    }, s);
    const data = isRecord(reply.data) ? reply.data : {};
    if (reply.ok !== true) return { ok: false, code: 'request_failed' };
    return { ok: true, relation_status: readRelationStatus(data.relation_status), auto_accepted: data.auto_accepted === true };
  });
}

function requestDecision(kind: 'accept' | 'reject') {
  return (preferences: CloudPreferences | null, requestId: unknown): Promise<SocialResult> => {
    const id = positiveWhole(requestId);
    if (id === null) return Promise.resolve({ ok: false, code: 'invalid_request' });
    return action(preferences, async (s) => {
      await cloudRequest(`/v1/social/request/${id}/${kind}`, { method: 'POST', body: {} }, s);
      return { ok: true };
    });
  };
}

export const acceptFriendRequest = requestDecision('accept');
export const rejectFriendRequest = requestDecision('reject');

export function removeFriend(preferences: CloudPreferences | null, friendUserId: unknown): Promise<SocialResult> {
  const id = positiveWhole(friendUserId);
  if (id === null) return Promise.resolve({ ok: false, code: 'invalid_friend_user_id' });
  return action(preferences, async (s) => {
    await cloudRequest(`/v1/social/friend/${id}/remove`, { method: 'POST', body: {} }, s);
    return { ok: true };
  });
}

export async function loadFriendChat(preferences: CloudPreferences | null, friendUserId: unknown, input: { limit?: number; cursor?: number | null } = {}): Promise<SocialChat | null> {
  const id = positiveWhole(friendUserId);
  if (!isCloudConfigured() || id === null) return null;
  const limit = limitOf(input.limit, 1, 120, 40);
  const cursor = positiveWhole(input.cursor);
  try {
    return await social(preferences, async (s) => {
      const reply = await cloudRequest(`/v1/social/chat/${id}?limit=${limit}${cursor !== null ? `&cursor=${cursor}` : ''}`, {}, s);
      const data = replyData(reply);
      if (!data) return null;
      const user = readSocialUser(data.friend_user);
      const friendshipId = positiveWhole(data.friendship_id);
      if (!user || friendshipId === null) return null;
      return {
        friendship_id: friendshipId,
        friend_user: { ...user, friendship_id: friendshipId, accepted_at: null, last_message_at: null },
        messages: readList(data.messages, readFriendChatMessage, limit),
        next_cursor: positiveWhole(data.next_cursor),
      };
    });
  } catch {
    return null;
  }
}

export { MAX_PREVIEW_CHARS, MAX_SENT_ATTACHMENTS };

export function shapeOutgoingAttachment(a: OutgoingAttachment) {
  const size = typeof a.size_bytes === 'number' && Number.isFinite(a.size_bytes) ? a.size_bytes : 0;
  const preview = typeof a.preview_image_data_url === 'string' && a.preview_image_data_url.length <= MAX_PREVIEW_CHARS ? a.preview_image_data_url : null;
  return {
    id: a.id,
    name: a.name,
    kind: a.kind,
    mime_type: a.mime_type,
    size_bytes: Math.min(MAX_ATTACHMENT_BYTES, Math.max(0, Math.round(size))),
    text_excerpt: typeof a.text_excerpt === 'string' ? Array.from(a.text_excerpt).slice(0, 800).join('') : null,
    preview_image_data_url: preview,
    video_duration_sec: a.video_duration_sec ?? null,
    video_width: a.video_width ?? null,
    video_height: a.video_height ?? null,
  };
}

export async function sendFriendChatMessage(
  preferences: CloudPreferences | null,
  friendUserId: unknown,
  text: string,
  attachments: OutgoingAttachment[] = [],
): Promise<SocialResult<{ message: SocialChatMessage }>> {
  const id = positiveWhole(friendUserId);
  if (id === null) return { ok: false, code: 'invalid_friend_user_id' };
  const message = typeof text === 'string' ? text.trim() : '';
  const sent = (Array.isArray(attachments) ? attachments : []).slice(0, MAX_SENT_ATTACHMENTS).map(shapeOutgoingAttachment);
  if (message === '' && sent.length === 0) return { ok: false, code: 'empty_message' };
  return action<{ message: SocialChatMessage }>(preferences, async (s) => {
    const reply = await cloudRequest(`/v1/social/chat/${id}/send`, { method: 'POST', body: { message, attachments: sent } }, s);
    const read = reply.ok === true ? readFriendChatMessage(reply.data) : null;
    if (!read) return { ok: false, code: 'invalid_response' };
    return { ok: true, message: read };
  });
}

export async function fetchLeaderboard(limit = 20): Promise<LeaderboardEntry[]> {
  if (!isCloudConfigured()) return [];
  const n = limitOf(limit, 3, 100, 20);
  try {
    const reply = await cloudRequest(`/v1/leaderboard?limit=${n}`);
    if (reply.ok !== true || !Array.isArray(reply.data)) return [];
    return readList(reply.data, readLeaderboardEntry, n).sort((a, b) => a.rank - b.rank);
  } catch (error) {
    console.warn('Cloud leaderboard fetch skipped', error);
    return [];
  }
}
