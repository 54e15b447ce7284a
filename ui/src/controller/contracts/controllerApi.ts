// The controller's state snapshot and the shared operations its flows use.
import type { CompanionEvolution } from '../../avatar/evolution';
import { withUiEmotion } from '../../types/emotions';
import type { AppConfig, BexoProfile, BootstrapPayload, ChatAttachmentInput, ChatMessage, FeatureFlags, WindowSettings } from '../../types/records';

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

// Where a bubble comes from: an answer to the person (a reply, a reaction to their tap, feeding,
// play or drag, a notice for them), or one of the pet's own lines. Which of them is attention
// is the controller's attention table.
export type BubbleSource = 'answer' | 'idleLine' | 'remark' | 'randomAction' | 'challengeOffer' | 'napNotice' | 'proactive';

// Who started a performance: the person (play, a reply, a solved challenge) or the pet itself.
export type PerformanceSource = 'asked' | 'own';

// How long a bubble stays when no time is given.
export const BUBBLE_DEFAULT_MS = 4_200;

// The shared operations that the flows of the controller use.
export interface ControllerApi {
  state(): ControllerSnapshot;
  // `source` tells an answer to the person (the default) from the pet's own line.
  showBubble(text: string, ms?: number, source?: BubbleSource): void;
  // Shows a text with no hide timer (the dismiss timer or the caller ends it); null clears it.
  setBubbleText(text: string | null, source?: BubbleSource): void;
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
  setPerformanceKind(kind: string | null, source?: PerformanceSource): void;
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
  // Asked for by the person unless `source` says it is the pet's own.
  startPerformance(kind: string, source?: PerformanceSource): void;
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

export interface SendOptions {
  showReplyBubble?: boolean;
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
