// The flows that run inside the controller but live in their own modules: sounds and speech,
// the chat send flow, the pet's own reactions and performances, voice input, the cloud, and the
// panel and onboarding screens. Each has a small default here; the real modules replace them.
import type { ChatAttachmentInput } from '../types/records';
import type {
  ActionResult,
  ControllerApi,
  ControllerSnapshot,
  OnboardingComponent,
  OnboardingForm,
  PanelComponent,
} from './contracts';
import { sendChatTurn } from './chatTurn';
import { submitOnboarding } from './onboardingSubmit';
import OnboardingPlaceholder from './OnboardingPlaceholder';
import PanelPlaceholder from './PanelPlaceholder';

export interface SendOptions {
  showReplyBubble?: boolean;
}

export interface SoundPort {
  playSound(name: string, enabled: boolean, volume: number): void;
  playEmotionSound(emotion: string, enabled: boolean, volume: number): void;
}

export interface SpeechPort {
  speakReply(api: ControllerApi, text: string, emotion: string): void;
  animateSpeaking(api: ControllerApi, text: string, emotion: string, rate?: number): void;
  stopSpeech(api: ControllerApi, emotion?: string): void;
  previewVoice(api: ControllerApi, choice?: { language: string; voice_profile: string }): void;
  // Speech audio playing or the speaking animation running.
  isSpeaking(): boolean;
}

export interface ChatPort {
  sendChatTurn(api: ControllerApi, text: string, attachments: ChatAttachmentInput[], options: SendOptions): Promise<void>;
  addChatAttachments(api: ControllerApi, files: File[]): Promise<void>;
  detectPerformanceIntent(text: string): string | null;
}

export interface ReactionsPort {
  onInteraction(api: ControllerApi): void;
  onTap(api: ControllerApi): void;
  onDrag(api: ControllerApi, distance: number): void;
  onPetAction(api: ControllerApi, action: 'feed' | 'rest' | 'play'): Promise<void>;
  startPerformance(api: ControllerApi, kind: string): void;
  stopPerformance(api: ControllerApi, emotion?: string): void;
  isPerforming(): boolean;
  // Random move, performance and their timers stopped (mute, unload).
  stopAll(api: ControllerApi): void;
}

export interface VoicePort {
  startVoiceTurn(api: ControllerApi, mode: 'manual' | 'auto'): void;
  endVoiceTurn(api: ControllerApi): void;
  setAlwaysOnMic(api: ControllerApi, on: boolean): void;
  // Recognition aborted and the recorder and its stream stopped.
  abort(api: ControllerApi): void;
  isTurnRunning(): boolean;
  // A capture path exists (browser recognition, or a recorder inside the shell).
  captureAvailable(): boolean;
}

export interface CloudPort {
  isConfigured(): boolean;
  // The cloud state for the loaded preferences, or null.
  pullState(api: ControllerApi): Promise<CloudState | null>;
  sendUsageEvent(event: { event_name: string; event_data: Record<string, unknown> | null; user_name: string | null; companion_name: string; language: string }): void;
}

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

export interface LifeTimer {
  name: LifeTimerName;
  periodMs: number;
  // Runs once at once as well.
  immediate: boolean;
  runsWhile(s: ControllerSnapshot): boolean;
}

const afterLoading = (s: ControllerSnapshot) => !s.loading;
const notOnboarding = (s: ControllerSnapshot) => !s.loading && !s.onboarding;

export const LIFE_TIMERS: readonly LifeTimer[] = [
  { name: 'featureFlags', periodMs: 90_000, immediate: true, runsWhile: afterLoading },
  { name: 'updateCheck', periodMs: 1_800_000, immediate: true, runsWhile: (s) => s.inShell && notOnboarding(s) },
  { name: 'leaderboard', periodMs: 20_000, immediate: true, runsWhile: () => true },
  { name: 'cloudPull', periodMs: 20_000, immediate: true, runsWhile: afterLoading },
  { name: 'cloudPush', periodMs: 25_000, immediate: false, runsWhile: afterLoading },
  { name: 'longOnline', periodMs: 30_000, immediate: false, runsWhile: notOnboarding },
  { name: 'idleLine', periodMs: 65_000, immediate: false, runsWhile: notOnboarding },
  { name: 'challenge', periodMs: 17_000, immediate: false, runsWhile: notOnboarding },
  { name: 'nap', periodMs: 12_000, immediate: false, runsWhile: notOnboarding },
  { name: 'randomAction', periodMs: 19_000, immediate: false, runsWhile: notOnboarding },
];

export interface ControllerPorts {
  sounds: SoundPort;
  speech: SpeechPort;
  chat: ChatPort;
  reactions: ReactionsPort;
  voice: VoicePort;
  cloud: CloudPort;
  flows: FlowsPort;
  timers: TimerHandlers;
  Panel: PanelComponent;
  Onboarding: OnboardingComponent;
}

const nothing = () => {};
const notYet = async (): Promise<ActionResult> => ({ ok: false, message: '' });

export const defaultPorts: ControllerPorts = {
  sounds: { playSound: nothing, playEmotionSound: nothing },
  speech: { speakReply: nothing, animateSpeaking: nothing, stopSpeech: nothing, previewVoice: nothing, isSpeaking: () => false },
  chat: {
    sendChatTurn,
    addChatAttachments: async () => {},
    detectPerformanceIntent: () => null,
  },
  reactions: {
    onInteraction: nothing,
    onTap: nothing,
    onDrag: nothing,
    onPetAction: async () => {},
    startPerformance: nothing,
    stopPerformance: nothing,
    isPerforming: () => false,
    stopAll: nothing,
  },
  voice: {
    startVoiceTurn: nothing,
    endVoiceTurn: nothing,
    setAlwaysOnMic: nothing,
    abort: nothing,
    isTurnRunning: () => false,
    captureAvailable: () => false,
  },
  cloud: { isConfigured: () => false, pullState: async () => null, sendUsageEvent: nothing },
  flows: { submitOnboarding, exportBackup: notYet, importBackup: notYet, resetAccount: notYet },
  timers: {},
  Panel: PanelPlaceholder,
  Onboarding: OnboardingPlaceholder,
};

export function withPorts(overrides: Partial<ControllerPorts> = {}): ControllerPorts {
  return { ...defaultPorts, ...overrides };
}
