// The cloud's social records and leaderboard entries as features/cloud/socialReaders.ts reads
// them, and the friend chat messages as the panel shows them.

export interface FriendChatAttachment {
  id: string;
  name: string;
  kind: string;
  size_bytes: number;
  text_excerpt?: string | null;
  preview_image_data_url?: string | null;
}

export interface FriendChatMessage {
  id: number;
  sender_user_id: number;
  message_text: string;
  attachments: FriendChatAttachment[];
  created_at: string;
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

export interface SocialFriend extends SocialUser {
  friendship_id: number;
  accepted_at: string | null;
  last_message_at: string | null;
}

export interface FriendRequest extends SocialUser {
  request_id: number;
  requested_at: string | null;
}

export interface SocialActivity extends SocialUser {
  id: number;
  activity_type: string;
  metadata: Record<string, unknown>;
  created_at: string | null;
}

export interface SocialChatAttachment extends FriendChatAttachment {
  mime_type: string;
  text_excerpt: string | null;
  preview_image_data_url: string | null;
  video_duration_sec: number | null;
  video_width: number | null;
  video_height: number | null;
}

export interface SocialChatMessage extends FriendChatMessage {
  attachments: SocialChatAttachment[];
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

type Beside<T> = Partial<Omit<T, keyof SocialUser>>;

// Any of the records above, as the social views read them: each field may be missing.
export type SocialEntry = Partial<SocialUser> & Beside<SocialFriend> & Beside<FriendRequest> & Beside<SocialActivity> & Beside<LeaderboardEntry>;

export interface SocialSnapshot {
  online_users: SocialUser[];
  friends: SocialFriend[];
  incoming_requests: FriendRequest[];
  outgoing_requests: FriendRequest[];
  activities: SocialActivity[];
}

// One friend thread as loaded.
export interface SocialChat {
  friendship_id: number;
  friend_user: SocialFriend;
  messages: SocialChatMessage[];
  next_cursor: number | null;
}

export type SocialResult<T = object> = ({ ok: true } & T) | { ok: false; code: string };
export type FriendRequestResult = SocialResult<{ relation_status: string; auto_accepted: boolean }>;

export interface OutgoingAttachment {
  id?: string;
  name?: string;
  kind?: string;
  mime_type?: string;
  size_bytes?: number;
  text_excerpt?: string | null;
  preview_image_data_url?: string | null;
  video_duration_sec?: number | null;
  video_width?: number | null;
  video_height?: number | null;
}
