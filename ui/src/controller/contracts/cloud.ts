// The port of the cloud: its status, the account and update flows, and the social calls.
import type { AppConfig } from '../../types/records';
import type { ActionResult, AiUsage, ControllerApi } from './controllerApi';
import type { FriendRequestResult, LeaderboardEntry, OutgoingAttachment, SocialChat, SocialChatMessage, SocialResult, SocialSnapshot } from './socialRecords';

export interface CloudPort {
  isConfigured(): boolean;
  // The cloud state for the given preferences (else the loaded ones), or null.
  pullState(api: ControllerApi, preferences?: AppConfig): Promise<CloudState | null>;
  sendUsageEvent(event: { event_name: string; event_data: Record<string, unknown> | null; user_name: string | null; companion_name: string; language: string }): void;

  // What the account, leaderboard, flags and update views show; subscribe for changes.
  status(): CloudStatusSnapshot;
  subscribe(listener: () => void): () => void;
  refreshAccountStatus(api: ControllerApi): Promise<void>;
  // The panel's sign-in flows; messages in the configured language.
  register(api: ControllerApi, form: { username: string; password: string }): Promise<ActionResult>;
  login(api: ControllerApi, form: { username: string; password: string }): Promise<ActionResult>;
  logout(api: ControllerApi): Promise<ActionResult>;
  // The cloud half of the account reset: ok only when the cloud confirmed the deletion.
  resetCloud(api: ControllerApi): Promise<{ ok: boolean; code?: string }>;
  // The self-update (inside the shell only); manual from the panel's button.
  checkUpdate(api: ControllerApi, manual: boolean): Promise<void>;
  refreshLeaderboard(api: ControllerApi): Promise<void>;
  // A push 1.4 s after a change; a newer change restarts the wait. Returns the cancel.
  schedulePush(api: ControllerApi): () => void;
  // Drops the flags, the leaderboard and the patch notes shown (an account reset).
  clearShown(): void;
  trackAiUsage(api: ControllerApi, usage: AiUsage): Promise<void>;
  submitFeedback(api: ControllerApi, feedback: { category: string; message: string }): Promise<boolean>;
  // The raw account calls with their codes (the onboarding submit).
  account: CloudAccountCalls;
  social: CloudSocialPort;
}

export interface CloudStatusSnapshot {
  account: CloudAuthState;
  leaderboard: LeaderboardEntry[];
  featureFlags: Record<string, unknown> | null;
  patchNotes: unknown[];
  latestVersion: string | null;
  updateChecking: boolean;
  updateNotice: string | null;
  authBusy: boolean;
}

export interface CloudAuthState {
  authenticated: boolean;
  mode: string | null;
  username: string | null;
  user_id: number | null;
}

export type CloudResult = { ok: true; [key: string]: unknown } | { ok: false; code: string };

export interface CloudAccountCalls {
  checkUsernameAvailable(username: string): Promise<{ ok: boolean; available: boolean; username: string }>;
  registerCloudAccount(form: { username: string; password: string; language?: string | null; name?: string | null; user_alias?: string | null }): Promise<CloudResult>;
  loginCloudAccount(form: { username: string; password: string }): Promise<CloudResult>;
}

export interface CloudSocialPort {
  pingPresence(api: ControllerApi, input?: { online?: boolean; status_text?: string | null }): Promise<boolean>;
  fetchSocialSnapshot(api: ControllerApi, input?: { online_limit?: number; request_limit?: number; friend_limit?: number; activity_limit?: number; query?: string }): Promise<SocialSnapshot | null>;
  postSocialActivity(api: ControllerApi, input: { activity_type: string; metadata?: Record<string, unknown> | null }): Promise<SocialResult>;
  sendFriendRequest(api: ControllerApi, target: { user_id?: number | null; username?: string | null; public_user_id?: string | null }): Promise<FriendRequestResult>;
  acceptFriendRequest(api: ControllerApi, requestId: unknown): Promise<SocialResult>;
  rejectFriendRequest(api: ControllerApi, requestId: unknown): Promise<SocialResult>;
  removeFriend(api: ControllerApi, friendUserId: unknown): Promise<SocialResult>;
  loadFriendChat(api: ControllerApi, friendUserId: unknown, input?: { limit?: number; cursor?: number | null }): Promise<SocialChat | null>;
  sendFriendChatMessage(api: ControllerApi, friendUserId: unknown, text: string, attachments?: OutgoingAttachment[]): Promise<SocialResult<{ message: SocialChatMessage }>>;
}

// The social calls without the controller argument.
export type SocialCalls = {
  [K in keyof CloudSocialPort]: CloudSocialPort[K] extends (api: ControllerApi, ...rest: infer A) => infer R ? (...rest: A) => R : never;
};

export interface CloudState {
  config?: Record<string, unknown> | null;
  settings?: Record<string, unknown> | null;
  profile?: Record<string, unknown> | null;
}
