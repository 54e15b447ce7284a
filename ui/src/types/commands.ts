// What the browser-mode engine offers the bridge: one twin per core command that has one.
// Values arrive already shaped by the bridge (except the cloud merge, which shapes its own).
import type {
  AppConfig,
  BexoProfile,
  BootstrapPayload,
  ChatAttachmentInput,
  ChatReplyPayload,
  PetActionPayload,
  ProactiveEventPayload,
} from '../types/records';

// The fourteen preference values of onboarding and the settings screen, camelCase as sent.
export interface PreferencesForm {
  language: string;
  userName?: string | null;
  userAbout?: string | null;
  poddoName?: string | null;
  muted: boolean;
  soundEffectsEnabled: boolean;
  voiceProfile: string;
  personalityStyle: string;
  communicationStyle: string;
  micInputDeviceId?: string | null;
  speakerOutputDeviceId?: string | null;
  outputVolume: number;
  speechRate: number;
  autoStart: boolean;
}

export interface ChallengeOutcome {
  success: boolean;
  energyGain?: number;
  xpGain?: number;
  bondGain?: number;
}

export interface ReactionPenalty {
  bondDelta?: number;
  moodOverride?: string | null;
}

// The largest counter (level, experience, conversations, active days) taken from the cloud;
// the core caps experience and conversations there too.
export const CLOUD_COUNTER_MAX = 2_000_000_000;

export interface CloudProgress {
  level?: number;
  levelXp?: number;
  bondLevel?: number;
  conversationCount?: number;
  activeDays?: number;
  hunger?: number;
  energy?: number;
  mood?: string | null;
}

export interface WindowStateInput {
  alwaysOnTop: boolean;
  scale: number;
  opacity: number;
  // The pet's centre in the window (physical px), stored with it so the pet comes back there.
  petX?: number;
  petY?: number;
}

export interface CoreTwins {
  bootstrapBexo(): Promise<BootstrapPayload>;
  exportLocalBackup(): Promise<string>;
  importLocalBackup(raw: string): Promise<BootstrapPayload>;
  completeOnboarding(form: PreferencesForm): Promise<BootstrapPayload>;
  updatePreferences(form: PreferencesForm): Promise<AppConfig>;
  applyChallengeOutcome(outcome: ChallengeOutcome): Promise<BexoProfile>;
  applyCompanionReactionPenalty(penalty: ReactionPenalty): Promise<BexoProfile>;
  // Shapes its own values; null when none of them counts.
  mergeCloudProfileProgress(cloud: CloudProgress): Promise<BexoProfile | null>;
  performPetAction(action: string, languageOverride?: string | null): Promise<PetActionPayload>;
  generateProactiveEvent(languageOverride?: string | null): Promise<ProactiveEventPayload>;
  captureWindowState(state: WindowStateInput): Promise<void>;
  updateAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
  resetLocalAccount(): Promise<BootstrapPayload>;
  sendChatMessage(
    message: string,
    attachments: ChatAttachmentInput[],
    languageOverride?: string | null,
  ): Promise<ChatReplyPayload>;
  // Launch at login without the shell: the engine's stored auto_start.
  setAutoStart(enabled: boolean): Promise<boolean>;
  readAutoStart(): Promise<boolean>;
}
