// The panel's inputs and callbacks, its full-panel views, and the friend threads of its chat area.
import type { ComponentType, ReactNode } from 'react';
import type { AppConfig, BexoProfile, ChatAttachmentInput, ChatMessage, FeatureFlags } from '../../types/records';
import type { Size } from '../../types/window';
import type { CloudAuthState, SocialCalls } from './cloud';
import type { ActionResult, PanelSide } from './controllerApi';
import type { FriendChatMessage, LeaderboardEntry, SocialEntry } from './socialRecords';
import type { SpeechResult } from './speech';

// How a launch-at-login switch ended: whether the core stored the setting, and the shell's
// refusal (its own text) when it said no.
export interface AutoStartToggle {
  saved: boolean;
  refusal: string | null;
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
  leaderboard: LeaderboardEntry[];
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
  // Installed from the package: the package manager updates the app, no check runs.
  appUpdatesFromPackage?: boolean;

  onInputChange(text: string): void;
  onSubmit(): void;
  onPickAttachments(files: File[]): void;
  onRemoveAttachment(id: string): void;
  onToggleAlwaysOnTop(): void;
  onToggleMute(): void;
  onToggleSoundEffects(): void;
  // The box shows what the shell answers, and the core stores that.
  onToggleAutoStart(enabled: boolean): Promise<AutoStartToggle>;
  // Preference savers resolve to whether the core stored the change.
  onChangeLanguage(language: string): Promise<boolean>;
  onChangeVoiceProfile(voice: string): Promise<boolean>;
  onChangePersonalityStyle(style: string): Promise<boolean>;
  onChangeCommunicationStyle(style: string): Promise<boolean>;
  onSaveDisplayName(name: string): Promise<boolean>;
  onSaveUserAbout(about: string): Promise<boolean>;
  onSaveKivoroName(name: string): Promise<boolean>;
  onPetAction(action: 'feed' | 'rest' | 'play'): void;
  // Resolves whether the voice was heard.
  onPreviewVoice(): Promise<SpeechResult>;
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
  friend: SocialEntry | null;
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

export type PanelComponent = ComponentType<CompanionPanelProps>;
export type SettingsComponent = ComponentType<SettingsScreenProps>;
export type MiniGameComponent = ComponentType<MiniGameCenterProps>;
