// The controller's state in one record (kept in a store, see useControllerCore) and the changes
// that depend on it.
import type { AppConfig, BexoProfile, ChatAttachmentInput, ChatMessage, FeatureFlags, WindowSettings } from '../types/records';
import type { Point, Size } from '../types/window';
import { DEFAULT_PREFERENCES } from './constants';
import type { BubbleSource, PanelSide, PerformanceSource } from './contracts';
import { loadPanelSize } from './panelSize';
import { addSpark, type Spark } from './sparks';
import type { BubbleView } from './SpeechBubble';

export interface BubbleState {
  text: string;
  serial: number;
  source: BubbleSource;
  // The profile shown when the text came: the line that brought a new profile carries it.
  profile?: BexoProfile | null;
}

export interface AppState {
  loading: boolean;
  panelOpen: boolean;
  miniGameOpen: boolean;
  onboardingNeeded: boolean;
  onboardingSubmitting: boolean;
  onboardingError: string | null;
  onboardingNotice: string | null;
  panelSide: PanelSide;
  panelSize: Size;
  emotion: string;
  messages: ChatMessage[];
  profile: BexoProfile | null;
  settings: WindowSettings | null;
  config: AppConfig;
  input: string;
  attachments: ChatAttachmentInput[];
  attachmentsBusy: boolean;
  sending: boolean;
  bubble: BubbleState | null;
  bubbleView: BubbleView | null;
  sparks: Spark[];
  activityLabel: string | null;
  moveKind: string | null;
  performanceKind: string | null;
  performanceSource: PerformanceSource;
  clock: number;
  feedingPhase: number;
  savingPreferences: boolean;
  // The last preference save that ended was refused by the core.
  preferencesSaveFailed: boolean;
  // A voice preview of the onboarding screen plays.
  previewingVoice: boolean;
  petActionLoading: boolean;
  listening: boolean;
  alwaysOnMic: boolean;
  featureFlags: FeatureFlags | null;
  appVersion: string;
  online: boolean;
  petCenter: Point | null;
  viewport: Size;
  // The pointer over the window or near it, as the pass-through poll last read it.
  pointerNear: boolean;
}

export function viewportSize(): Size {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function initialAppState(): AppState {
  return {
    loading: true,
    panelOpen: false,
    miniGameOpen: false,
    onboardingNeeded: false,
    onboardingSubmitting: false,
    onboardingError: null,
    onboardingNotice: null,
    panelSide: 'right',
    panelSize: loadPanelSize(),
    emotion: 'idle',
    messages: [],
    profile: null,
    settings: null,
    config: DEFAULT_PREFERENCES,
    input: '',
    attachments: [],
    attachmentsBusy: false,
    sending: false,
    bubble: null,
    bubbleView: null,
    sparks: [],
    activityLabel: null,
    moveKind: null,
    performanceKind: null,
    performanceSource: 'asked',
    clock: Date.now(),
    feedingPhase: 0,
    savingPreferences: false,
    preferencesSaveFailed: false,
    previewingVoice: false,
    petActionLoading: false,
    listening: false,
    alwaysOnMic: false,
    featureFlags: null,
    appVersion: 'unknown',
    online: typeof navigator === 'undefined' ? true : navigator.onLine !== false,
    petCenter: null,
    viewport: viewportSize(),
    pointerNear: false,
  };
}

// Moves under half a pixel keep the bubble where it is.
export function sameView(a: BubbleView, b: BubbleView): boolean {
  return (
    Math.abs(a.top - b.top) < 0.5 &&
    Math.abs(a.centerX - b.centerX) < 0.5 &&
    Math.abs(a.maxWidth - b.maxWidth) < 0.5 &&
    a.placement === b.placement &&
    a.overflow === b.overflow
  );
}

// Changes that depend on the state, for `store.set`.
export const sparkAdded = (spark: Spark) => (s: AppState) => ({ sparks: addSpark(s.sparks, spark) });
export const sparkGone = (id: number) => (s: AppState) => ({ sparks: s.sparks.filter((x) => x.id !== id) });
export const feedingTicked = (s: AppState) => ({ feedingPhase: (s.feedingPhase + 1) % 4 });
export const bubblePlaced = (view: BubbleView) => (s: AppState) => (s.bubbleView && sameView(s.bubbleView, view) ? {} : { bubbleView: view });
