// The controller's state in one record, and the one reducer that changes it.
import type { AppConfig, BexoProfile, ChatAttachmentInput, ChatMessage, FeatureFlags, WindowSettings } from '../types/records';
import type { Point, Size } from '../types/window';
import { DEFAULT_PREFERENCES } from './constants';
import type { PanelSide } from './contracts';
import { loadPanelSize } from './panelSize';
import { addSpark, type Spark } from './sparks';
import type { BubbleView } from './SpeechBubble';

export interface BubbleState {
  text: string;
  serial: number;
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
  };
}

export type AppAction =
  | { type: 'set'; patch: Partial<AppState> }
  | { type: 'sparkAdded'; spark: Spark }
  | { type: 'sparkGone'; id: number }
  | { type: 'feedingTicked' }
  | { type: 'bubblePlaced'; view: BubbleView };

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

function patched(state: AppState, patch: Partial<AppState>): AppState {
  const keys = Object.keys(patch) as (keyof AppState)[];
  return keys.every((k) => Object.is(state[k], patch[k])) ? state : { ...state, ...patch };
}

export function appReducer(state: AppState, action: AppAction): AppState {
  switch (action.type) {
    case 'set':
      return patched(state, action.patch);
    case 'sparkAdded':
      return { ...state, sparks: addSpark(state.sparks, action.spark) };
    case 'sparkGone':
      return { ...state, sparks: state.sparks.filter((s) => s.id !== action.id) };
    case 'feedingTicked':
      return { ...state, feedingPhase: (state.feedingPhase + 1) % 4 };
    case 'bubblePlaced':
      return state.bubbleView && sameView(state.bubbleView, action.view) ? state : { ...state, bubbleView: action.view };
  }
}
