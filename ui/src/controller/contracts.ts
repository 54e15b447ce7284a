// What the main controller shares with the screens and flows it hosts: the state snapshot, the
// shared operations, the ports the features implement, and the inputs and callbacks of the
// panel and the onboarding screen.
import type { ComponentType, ReactNode } from 'react';
import type { CompanionEvolution } from '../avatar/evolution';
import { withUiEmotion } from '../types/emotions';
import type {
  AppConfig,
  BexoProfile,
  BootstrapPayload,
  ChatAttachmentInput,
  ChatMessage,
  FeatureFlags,
  WindowSettings,
} from '../types/records';
import type { Size } from '../types/window';

export type PanelSide = 'right' | 'left';

export interface ControllerSnapshot {
  inShell: boolean;
  loading: boolean;
  onboarding: boolean;
  panelOpen: boolean;
  miniGameOpen: boolean;
  sending: boolean;
  listening: boolean;
  alwaysOnMic: boolean;
  online: boolean;
  emotion: string;
  profile: BexoProfile | null;
  config: AppConfig;
  settings: WindowSettings | null;
  messages: ChatMessage[];
  input: string;
  attachments: ChatAttachmentInput[];
  attachmentsBusy: boolean;
  bubbleText: string | null;
  featureFlags: FeatureFlags | null;
  activityLabel: string | null;
  moveKind: string | null;
  performanceKind: string | null;
  petName: string;
  evolution: CompanionEvolution;
  lastInteractionAt: number;
}

// How long a bubble stays when no time is given.
export const BUBBLE_DEFAULT_MS = 4_200;

// The shared operations that the flows of the controller use.
export interface ControllerApi {
  state(): ControllerSnapshot;
  showBubble(text: string, ms?: number): void;
  // Shows a text with no hide timer (the dismiss timer or the caller ends it); null clears it.
  setBubbleText(text: string | null): void;
  setEmotion(emotion: string): void;
  markInteraction(): void;
  // Appends turns; `cut` keeps only the newest 24 (the default).
  appendMessages(messages: ChatMessage[], options?: { cut?: boolean }): void;
  setProfile(profile: BexoProfile): void;
  setConfig(config: AppConfig): void;
  setSettings(settings: WindowSettings | null): void;
  setMessages(messages: ChatMessage[]): void;
  setSending(sending: boolean): void;
  setListening(listening: boolean): void;
  setAlwaysOnMic(on: boolean): void;
  setInput(text: string): void;
  setAttachments(attachments: ChatAttachmentInput[]): void;
  setAttachmentsBusy(busy: boolean): void;
  setActivityLabel(label: string | null): void;
  setMoveKind(kind: string | null): void;
  setPerformanceKind(kind: string | null): void;
  setOnboardingNeeded(needed: boolean): void;
  setPanelOpen(open: boolean): void;
  // The core placed the window itself (a restored backup, a reset): the window mode is applied again.
  windowPlaced(): void;
  // Plays a sound when sound effects are on, at `factor` times the clamped output volume.
  playSound(name: string, factor?: number): void;
  // `count` sparks at random points of the area `spreadX` of the pet's width by `spreadY` of its
  // height around its centre; each goes when its animation ends.
  burstSparks(count: number, spreadX: number, spreadY: number): void;
  track(eventName: string, eventData?: Record<string, unknown> | null, onceKey?: string): void;
  // The ports of other flows, reached through the controller.
  speak(text: string, emotion: string): void;
  // The speaking face for a line that is only shown, then `emotion`.
  animateSpeaking(text: string, emotion: string, rate?: number): void;
  stopSpeech(emotion?: string): void;
  startPerformance(kind: string): void;
  stopPerformance(emotion?: string): void;
  // The performance music in the configured voice; it follows `muted` and the output volume.
  playPerformanceMusic(kind: string, variationIndex: number): { started: boolean; durationMs: number };
  stopPerformanceMusic(): void;
  // A start or finish line of a performance kind ('' when no reactions flow can give one).
  performanceLine(phase: 'start' | 'finish', kind: string, seed: number): string;
  sendChat(text: string, attachments: ChatAttachmentInput[], options?: SendOptions): Promise<void>;
  // A reply to the open chat challenge, answered locally; null (nothing done) when none is open.
  answerChallenge(text: string): Promise<void> | null;
  // Drops an open chat challenge; the next one waits `waitMs` at least.
  dropChallenge(waitMs: number): void;
  // After a reply or a spoken reply: the counts go to the cloud, then the flags are fetched again.
  reportAiUsage(usage: AiUsage): void;
  // A pet action for the friends' activity feed, when the cloud is configured and signed in.
  reportSocialActivity(activityType: string, metadata: Record<string, unknown>): void;
}

export interface AiUsage {
  openai_input_tokens?: number;
  openai_output_tokens?: number;
  tts_chars?: number;
}

// Start-up, onboarding, a restored backup and a reset all end in one payload of the core.
export function applyBootstrapPayload(api: ControllerApi, payload: BootstrapPayload): void {
  api.setSettings(payload.settings);
  api.setConfig(payload.config);
  api.setProfile(payload.profile);
  api.setMessages((payload.recent_messages ?? []).map(withUiEmotion));
  api.setOnboardingNeeded(payload.onboarding_needed);
}

export interface ActionResult {
  ok: boolean;
  message: string;
}

export interface CompanionPanelProps {
  messages: ChatMessage[];
  profile: BexoProfile | null;
  config: AppConfig;
  input: string;
  attachments: ChatAttachmentInput[];
  attachmentsBusy: boolean;
  thinking: boolean;
  alwaysOnTop: boolean;
  savingPreferences: boolean;
  // The last preference save that ended was refused.
  preferencesSaveFailed?: boolean;
  petActionLoading: boolean;
  ttsAvailable: boolean;
  sttAvailable: boolean;
  networkOnline: boolean;
  listening: boolean;
  alwaysListeningMic: boolean;
  audioInputDevices: Array<{ id: string; label: string }>;
  audioOutputDevices: Array<{ id: string; label: string }>;
  audioInputDetectedCount: number;
  audioOutputDetectedCount: number;
  audioOutputSupported: boolean;
  evolutionTier: number;
  evolutionName: string;
  nextEvolutionLevel: number;
  characterScale: number;
  placement: PanelSide;
  panelSize: Size;
  featureFlags: FeatureFlags | null;
  patchNotes: unknown[];
  leaderboard: unknown[];
  cloudConfigured: boolean;
  backupBusy: boolean;
  resetAccountBusy: boolean;
  feedbackSubmitting: boolean;
  cloudAuthState: CloudAuthState;
  authBusy: boolean;
  appCurrentVersion: string;
  appLatestVersion: string | null;
  appUpdateChecking: boolean;
  appUpdateNotice: string | null;
  // Inside the shell, a build without an update key: no check can run.
  appUpdatesUnavailable?: boolean;

  onInputChange(text: string): void;
  onSubmit(): void;
  onPickAttachments(files: File[]): void;
  onRemoveAttachment(id: string): void;
  onToggleAlwaysOnTop(): void;
  onToggleMute(): void;
  onToggleSoundEffects(): void;
  // Preference savers resolve to whether the core stored the change.
  onToggleAutoStart(enabled: boolean): Promise<boolean>;
  onChangeLanguage(language: string): Promise<boolean>;
  onChangeVoiceProfile(voice: string): Promise<boolean>;
  onChangePersonalityStyle(style: string): Promise<boolean>;
  onChangeCommunicationStyle(style: string): Promise<boolean>;
  onSaveDisplayName(name: string): Promise<boolean>;
  onSaveUserAbout(about: string): Promise<boolean>;
  onSaveKivoroName(name: string): Promise<boolean>;
  onPetAction(action: 'feed' | 'rest' | 'play'): void;
  onPreviewVoice(): void;
  onVoicePressStart(): void;
  onVoicePressEnd(): void;
  onToggleAlwaysListeningMic(): void;
  onChangeMicInputDevice(id: string | null): void;
  onChangeSpeakerOutputDevice(id: string | null): void;
  onRequestMicrophonePermission(): void;
  onChangeOutputVolume(volume: number): void;
  onChangeSpeechRate(rate: number): void;
  onPanelSizeChange(size: Size): void;
  onChangeCharacterScale(scale: number): void;
  onRefreshLeaderboard(): void;
  onExportBackup(): Promise<ActionResult>;
  onImportBackup(file: File): Promise<ActionResult>;
  onResetAccount(): Promise<ActionResult>;
  onSubmitFeedback(feedback: { category: string; message: string }): Promise<boolean>;
  onCloudAuthRegister(form: { username: string; password: string }): Promise<ActionResult>;
  onCloudAuthLogin(form: { username: string; password: string }): Promise<ActionResult>;
  onCloudAuthLogout(): Promise<ActionResult>;
  onCheckAppUpdate(): void;
  onMiniGameOpenChange(open: boolean): void;
  onClose(): void;
  // The pet's box in the window, so the panel sits beside it.
  petBox?: { left: number; top: number; width: number; height: number };
  // The full-panel views opened by the header buttons; a missing one leaves its button off.
  overlays?: PanelOverlays;
  // The cloud's social calls for the social views, bound to the controller.
  social?: SocialCalls;
  // The friend threads of the chat area; without it the panel has the pet's thread only.
  friendChat?: FriendChatScope;
}

// The settings screen takes the panel's values and callbacks; "Done" closes it. Notices also
// go to `onNotice` (the panel's notice line) when given.
export type SettingsScreenProps = CompanionPanelProps & {
  onDone(): void;
  onNotice?(text: string, ms?: number): void;
};

export interface MiniGameCenterProps {
  config: AppConfig;
  companionName: string;
  // A pet action or a chat reply runs: Start and every control are disabled.
  busy: boolean;
  // Once per win: the panel runs the "play" pet action.
  onRewardPlay(): void;
  onNotify(text: string): void;
  onClose(): void;
}

export type PanelOverlayName = 'settings' | 'leaderboard' | 'social' | 'miniGame';

export interface PanelOverlayProps extends CompanionPanelProps {
  onCloseOverlay(): void;
  // The panel's notice line; 0 ms keeps the text until the next notice.
  showNotice(text: string, ms?: number): void;
}

export type PanelOverlays = Partial<Record<PanelOverlayName, ComponentType<PanelOverlayProps>>>;

// ---- friend chat in the panel's chat area ---------------------------------------------------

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

export interface FriendTab {
  id: number;
  // The friend's name, or "Friend #{id}" without data.
  name: string;
  // The friend's avatar button, which opens the friend profile.
  avatar: ReactNode;
}

export interface ActiveFriendThread {
  id: number;
  // The selected friend's record; null until the friend list or a load gives one.
  friend: CloudRecord | null;
  messages: FriendChatMessage[];
  loading: boolean;
}

// What the panel draws of the friend threads; the social feature keeps them for the panel's life.
export interface FriendChat {
  tabs: FriendTab[];
  // null: the pet's thread is active.
  active: ActiveFriendThread | null;
  sending: boolean;
  selectTab(id: number): void;
  closeTab(id: number): void;
  showPetThread(): void;
  // The composer's submit while a friend thread is active: the input and attachments go to the friend.
  send(): void;
  // Drawn over the whole panel (the friend profile card), or null.
  layer: ReactNode;
}

// Mounted by the panel around its content for the panel's life; `onCloseOverlay` closes the view
// over the chat when a friend thread opens.
export interface FriendChatScopeProps extends PanelOverlayProps {
  socialViewOpen: boolean;
  children(chat: FriendChat): ReactNode;
}

export type FriendChatScope = ComponentType<FriendChatScopeProps>;

export interface CloudAuthState {
  authenticated: boolean;
  mode: string | null;
  username: string | null;
  user_id: number | null;
}

// The record the onboarding screen submits.
export interface OnboardingForm {
  language: string;
  user_name: string;
  user_about: string;
  poddo_name: string;
  muted: boolean;
  sound_effects_enabled: boolean;
  voice_profile: string;
  personality_style: string;
  communication_style: string;
  auth_mode: 'register' | 'login';
  account_username: string;
  account_password: string;
}

export interface OnboardingProps {
  submitting: boolean;
  submitError: string | null;
  submitNotice: string | null;
  requireAccount: boolean;
  previewingVoice: boolean;
  backupBusy: boolean;
  defaultLanguage: string;
  defaultKivoroName: string;
  defaultVoiceProfile: string;
  defaultPersonalityStyle: string;
  defaultCommunicationStyle: string;
  onPreviewVoice(choice: VoicePreviewChoice): void;
  onImportBackup(file: File): Promise<ActionResult>;
  onSubmit(form: OnboardingForm): void;
}

// The onboarding form's voice test: its language, voice and the pet name as typed.
export interface VoicePreviewChoice {
  language: string;
  voice_profile: string;
  poddo_name: string;
}

export type PanelComponent = ComponentType<CompanionPanelProps>;
export type OnboardingComponent = ComponentType<OnboardingProps>;
export type SettingsComponent = ComponentType<SettingsScreenProps>;
export type MiniGameComponent = ComponentType<MiniGameCenterProps>;

// ---- ports: the flows the features implement ----------------------------------------------

export interface AiUsage {
  openai_input_tokens?: number;
  openai_output_tokens?: number;
  tts_chars?: number;
}

export interface SendOptions {
  showReplyBubble?: boolean;
}

export interface SoundPort {
  playSound(name: string, enabled: boolean, volume: number): void;
  playEmotionSound(emotion: string, enabled: boolean, volume: number): void;
  // The music of a performance; `durationMs` is how long it plays.
  playPerformanceMusic(request: { kind: string; enabled: boolean; voiceProfile: string; volumeMultiplier?: number; variationIndex: number }): {
    started: boolean;
    durationMs: number;
  };
  stopPerformanceSounds(): void;
}

export interface SpeechPort {
  // In the given preferences, else the current ones.
  speakReply(api: ControllerApi, text: string, emotion: string, preferences?: AppConfig): void;
  animateSpeaking(api: ControllerApi, text: string, emotion: string, rate?: number): void;
  stopSpeech(api: ControllerApi, emotion?: string): void;
  // The panel's preview (no choice), or the onboarding preview of a language and voice, which
  // resolves when it is over; null when nothing started.
  previewVoice(api: ControllerApi, choice?: VoicePreviewChoice): Promise<void> | null;
  // Speech audio playing or the speaking animation running.
  isSpeaking(): boolean;
}

export interface ChatPort {
  sendChatTurn(api: ControllerApi, text: string, attachments: ChatAttachmentInput[], options: SendOptions): Promise<void>;
  addChatAttachments(api: ControllerApi, files: File[]): Promise<void>;
  // The paths of a drop on the shell's window.
  addDroppedPaths(api: ControllerApi, paths: readonly unknown[]): Promise<void>;
  detectPerformanceIntent(text: string): string | null;
}

export interface ReactionsPort {
  onInteraction(api: ControllerApi): void;
  onTap(api: ControllerApi): void;
  onDrag(api: ControllerApi, distance: number): void;
  onPetAction(api: ControllerApi, action: 'feed' | 'rest' | 'play'): Promise<void>;
  startPerformance(api: ControllerApi, kind: string): void;
  stopPerformance(api: ControllerApi, emotion?: string): void;
  performanceLine?(api: ControllerApi, phase: 'start' | 'finish', kind: string, seed: number): string;
  isPerforming(): boolean;
  // Random move, performance and their timers stopped (mute, unload).
  stopAll(api: ControllerApi): void;
  // A running random move ends (the panel, a mini-game, a message or a voice turn took over).
  cancelMove(api: ControllerApi): void;
  // The pet's activity changed after start-up (a meal or a rest ended, a new one began).
  onActivityChange(api: ControllerApi, from: string, to: string): void;
}

// The chat challenges the pet offers: the answer to one, and its end when the pet gets busy.
export interface ChallengePort {
  answer(api: ControllerApi, text: string): Promise<void> | null;
  drop(api: ControllerApi, waitMs: number): void;
  onActivityChange(api: ControllerApi, from: string, to: string): void;
}

export interface AudioDevice {
  id: string;
  label: string;
}

export interface AudioDevicesSnapshot {
  inputs: AudioDevice[];
  outputs: AudioDevice[];
  // How many devices of the kind the web view reported.
  inputCount: number;
  outputCount: number;
  // Audio can be routed to a chosen speaker.
  outputSupported: boolean;
}

// Saves a preference change through the core; resolves to whether it was stored.
export type PreferenceSaver = (change: Partial<AppConfig>) => Promise<boolean>;

export interface VoicePort {
  startVoiceTurn(api: ControllerApi, mode: 'manual' | 'auto'): void;
  endVoiceTurn(api: ControllerApi): void;
  setAlwaysOnMic(api: ControllerApi, on: boolean): void;
  // The device lists and their change events, with the preference saver the device choices
  // use; returns the cleanup.
  attach?(api: ControllerApi, save: PreferenceSaver): () => void;
  devices?(): AudioDevicesSnapshot;
  subscribeDevices?(listener: () => void): () => void;
  chooseMicrophone?(api: ControllerApi, id: string | null): Promise<void>;
  chooseSpeaker?(api: ControllerApi, id: string | null): Promise<void>;
  requestMicrophonePermission?(api: ControllerApi, notify?: boolean): Promise<boolean>;
  // The controller's state changed: the always-on microphone arms or cancels its next turn.
  autoTurnCheck?(api: ControllerApi): void;
  // Recognition aborted and the recorder and its stream stopped.
  abort(api: ControllerApi): void;
  isTurnRunning(): boolean;
  // A capture path exists (browser recognition, or a recorder inside the shell).
  captureAvailable(): boolean;
}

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
  leaderboard: CloudRecord[];
  featureFlags: Record<string, unknown> | null;
  patchNotes: unknown[];
  latestVersion: string | null;
  updateChecking: boolean;
  updateNotice: string | null;
  authBusy: boolean;
}

// Records of the cloud as its readers give them (see features/cloud/socialReaders.ts).
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the cloud's JSON, read field by field by the social views
export type CloudRecord = any;
export type CloudResult = { ok: true; [key: string]: unknown } | { ok: false; code: string };

export interface CloudAccountCalls {
  checkUsernameAvailable(username: string): Promise<{ ok: boolean; available: boolean; username: string }>;
  registerCloudAccount(form: { username: string; password: string; language?: string | null; name?: string | null; user_alias?: string | null }): Promise<CloudResult>;
  loginCloudAccount(form: { username: string; password: string }): Promise<CloudResult>;
}

export interface CloudSocialPort {
  pingPresence(api: ControllerApi, input?: { online?: boolean; status_text?: string | null }): Promise<boolean>;
  fetchSocialSnapshot(api: ControllerApi, input?: { online_limit?: number; request_limit?: number; friend_limit?: number; activity_limit?: number; query?: string }): Promise<CloudRecord | null>;
  postSocialActivity(api: ControllerApi, input: { activity_type: string; metadata?: Record<string, unknown> | null }): Promise<CloudResult>;
  sendFriendRequest(api: ControllerApi, target: { user_id?: number | null; username?: string | null; public_user_id?: string | null }): Promise<CloudResult>;
  acceptFriendRequest(api: ControllerApi, requestId: unknown): Promise<CloudResult>;
  rejectFriendRequest(api: ControllerApi, requestId: unknown): Promise<CloudResult>;
  removeFriend(api: ControllerApi, friendUserId: unknown): Promise<CloudResult>;
  loadFriendChat(api: ControllerApi, friendUserId: unknown, input?: { limit?: number; cursor?: number | null }): Promise<CloudRecord | null>;
  sendFriendChatMessage(api: ControllerApi, friendUserId: unknown, text: string, attachments?: CloudRecord[]): Promise<CloudResult>;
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

export interface FlowsPort {
  submitOnboarding(api: ControllerApi, form: OnboardingForm): Promise<{ error: string | null; notice: string | null }>;
  exportBackup(api: ControllerApi): Promise<ActionResult>;
  importBackup(api: ControllerApi, file: File): Promise<ActionResult>;
  resetAccount(api: ControllerApi): Promise<ActionResult>;
}

// Periodic work of later modules, keyed by the controller's timer table.
export type TimerHandlers = Partial<Record<LifeTimerName, (api: ControllerApi) => void>>;

export type LifeTimerName =
  | 'featureFlags'
  | 'updateCheck'
  | 'leaderboard'
  | 'cloudPull'
  | 'cloudPush'
  | 'longOnline'
  | 'idleLine'
  | 'challenge'
  | 'nap'
  | 'randomAction';

export interface ControllerPorts {
  sounds: SoundPort;
  speech: SpeechPort;
  chat: ChatPort;
  reactions: ReactionsPort;
  challenges: ChallengePort;
  voice: VoicePort;
  cloud: CloudPort;
  flows: FlowsPort;
  timers: TimerHandlers;
  Panel: PanelComponent;
  // The panel's full-panel views, when built.
  overlays?: PanelOverlays;
  friendChat?: FriendChatScope;
  Onboarding: OnboardingComponent;
}
