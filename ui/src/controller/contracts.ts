// What the main controller shares with the screens and flows it hosts: the state snapshot, the
// shared operations, and the inputs and callbacks of the panel and the onboarding screen.
import type { ComponentType } from 'react';
import type { CompanionEvolution } from '../avatar/evolution';
import type { AppConfig, BexoProfile, ChatAttachmentInput, ChatMessage, WindowSettings } from '../types/records';
import type { FeatureFlags } from './text';
import type { PanelSide } from './windowMode';
import type { Size } from './windowOps';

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
  bubbleText: string | null;
  featureFlags: FeatureFlags | null;
  activityLabel: string | null;
  moveKind: string | null;
  performanceKind: string | null;
  petName: string;
  evolution: CompanionEvolution;
  lastInteractionAt: number;
}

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
  // Plays a sound when sound effects are on, at `factor` times the clamped output volume.
  playSound(name: string, factor?: number): void;
  track(eventName: string, eventData?: Record<string, unknown> | null, onceKey?: string): void;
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
}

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
  onPreviewVoice(choice: { language: string; voice_profile: string }): void;
  onImportBackup(file: File): Promise<ActionResult>;
  onSubmit(form: OnboardingForm): void;
}

export type PanelComponent = ComponentType<CompanionPanelProps>;
export type OnboardingComponent = ComponentType<OnboardingProps>;
