// The controller's core: the state and its reducer, the ports, the refs the jobs share, the
// derived values, the latest snapshot and the shared operations.
import { useCallback, useMemo, useReducer, useRef, type Dispatch, type MutableRefObject, type RefObject } from 'react';
import { deriveEvolution, type CompanionEvolution } from '../../avatar/evolution';
import { characterScaleOf, petSizeOf } from '../../avatar/size';
import * as bridge from '../../bridge/core';
import { petNameOf } from '../../types/names';
import type { Size } from '../../types/window';
import { appReducer, initialAppState, type AppAction, type AppState, type BubbleState } from '../appState';
import type { ControllerApi, ControllerPorts, ControllerSnapshot, PanelSide } from '../contracts';
import { makeControllerApi } from '../controllerApi';
import { makeTimeouts, type Timeouts } from '../timers';
import type { Anchor } from '../windowMode';
import { boxOf } from './rects';

export interface DragState {
  pointerId: number;
  startX: number;
  startY: number;
  moved: boolean;
  draggingStarted: boolean;
}

export interface ControllerRefs {
  petSlot: RefObject<HTMLDivElement>;
  quickChat: RefObject<HTMLFormElement>;
  bubbleEl: RefObject<HTMLDivElement>;
  alive: MutableRefObject<boolean>;
  lastInteractionAt: MutableRefObject<number>;
  drag: MutableRefObject<DragState | null>;
  tapTimer: MutableRefObject<number | null>;
  hideTimer: MutableRefObject<number | null>;
  bubbleNow: MutableRefObject<BubbleState | null>;
  anchor: MutableRefObject<Anchor | null>;
  windowPlaced: MutableRefObject<() => void>;
}

// Layout values the window-mode and pass-through jobs read between renders.
export interface LayoutNow {
  panelSize: Size;
  panelSide: PanelSide;
  petSize: number;
  characterScale: number;
}

export interface Derived {
  characterScale: number;
  petSize: number;
  alwaysOnTop: boolean;
  petName: string;
  activity: string;
  activityIdle: boolean;
  evolution: CompanionEvolution;
  chatAllowed: boolean;
  speechAllowed: boolean;
  feeding: boolean;
}

export interface ControllerCore {
  state: AppState;
  dispatch: Dispatch<AppAction>;
  derived: Derived;
  snapshot: ControllerSnapshot;
  latest: MutableRefObject<ControllerSnapshot>;
  layout: MutableRefObject<LayoutNow>;
  ports: ControllerPorts;
  portsRef: MutableRefObject<ControllerPorts>;
  inShell: boolean;
  timeouts: Timeouts;
  refs: ControllerRefs;
  api: ControllerApi;
  // Sets some fields of the state at once.
  patch(fields: Partial<AppState>): void;
  saveWindowState(): void;
}

function useControllerRefs(): ControllerRefs {
  return {
    petSlot: useRef<HTMLDivElement | null>(null),
    quickChat: useRef<HTMLFormElement | null>(null),
    bubbleEl: useRef<HTMLDivElement | null>(null),
    alive: useRef(true),
    lastInteractionAt: useRef(Date.now()),
    drag: useRef<DragState | null>(null),
    tapTimer: useRef<number | null>(null),
    hideTimer: useRef<number | null>(null),
    bubbleNow: useRef<BubbleState | null>(null),
    anchor: useRef<Anchor | null>(null),
    windowPlaced: useRef<() => void>(() => {}),
  };
}

function useDerived(state: AppState): Derived {
  const { settings, config, profile, featureFlags } = state;
  const characterScale = characterScaleOf(settings?.scale);
  const activity = profile?.activity_state || 'idle';
  const evolution = useMemo(
    () =>
      deriveEvolution({
        level: Math.max(1, Math.round(profile?.level ?? 1)),
        createdAt: profile?.created_at ?? '',
        userName: config.user_name ?? '',
        companionName: config.poddo_name || 'Kivoro',
      }),
    [profile?.level, profile?.created_at, config.user_name, config.poddo_name],
  );
  return {
    characterScale,
    petSize: petSizeOf(characterScale),
    alwaysOnTop: settings ? settings.always_on_top : true,
    petName: petNameOf(config),
    activity,
    activityIdle: activity === 'idle',
    evolution,
    chatAllowed: featureFlags?.openai_enabled !== false,
    speechAllowed: featureFlags?.tts_enabled !== false,
    feeding: activity === 'feeding' || state.activityLabel === 'feeding',
  };
}

function snapshotOf(state: AppState, derived: Derived, inShell: boolean, lastInteractionAt: number): ControllerSnapshot {
  return {
    inShell,
    loading: state.loading,
    onboarding: state.onboardingNeeded,
    panelOpen: state.panelOpen,
    miniGameOpen: state.miniGameOpen,
    sending: state.sending,
    listening: state.listening,
    alwaysOnMic: state.alwaysOnMic,
    online: state.online,
    emotion: state.emotion,
    profile: state.profile,
    config: state.config,
    settings: state.settings,
    messages: state.messages,
    input: state.input,
    attachments: state.attachments,
    attachmentsBusy: state.attachmentsBusy,
    bubbleText: state.bubble?.text ?? null,
    featureFlags: state.featureFlags,
    activityLabel: state.activityLabel,
    moveKind: state.moveKind,
    performanceKind: state.performanceKind,
    petName: derived.petName,
    evolution: derived.evolution,
    lastInteractionAt,
  };
}

export function useControllerCore(ports: ControllerPorts): ControllerCore {
  const inShell = useMemo(() => bridge.isShellPresent(), []);
  const [state, dispatch] = useReducer(appReducer, undefined, initialAppState);
  const refs = useControllerRefs();
  const timeouts = useRef(makeTimeouts()).current;
  const bubbleSerial = useRef(0);
  const onceKeys = useRef(new Set<string>());

  const derived = useDerived(state);
  const snapshot = snapshotOf(state, derived, inShell, refs.lastInteractionAt.current);
  // Read by timers and async flows; the shared operations also write through it at once.
  const latest = useRef(snapshot);
  latest.current = { ...snapshot, lastInteractionAt: refs.lastInteractionAt.current };
  const layoutNow: LayoutNow = {
    panelSize: state.panelSize,
    panelSide: state.panelSide,
    petSize: derived.petSize,
    characterScale: derived.characterScale,
  };
  const layout = useRef(layoutNow);
  layout.current = layoutNow;
  const portsRef = useRef(ports);
  portsRef.current = ports;

  const api = useMemo(
    () =>
      makeControllerApi({
        dispatch,
        latest,
        portsRef,
        timeouts,
        hideTimer: refs.hideTimer,
        bubbleSerial,
        bubbleNow: refs.bubbleNow,
        lastInteractionAt: refs.lastInteractionAt,
        anchor: refs.anchor,
        windowPlaced: refs.windowPlaced,
        onceKeys: onceKeys.current,
        petBox: () => boxOf(refs.petSlot.current),
      }),
    // All of these keep their identity: the api is made once.
    [timeouts, refs.anchor, refs.bubbleNow, refs.hideTimer, refs.lastInteractionAt, refs.petSlot, refs.windowPlaced],
  );

  const saveWindowState = useCallback(() => {
    const s = latest.current.settings;
    if (!s) return;
    bridge
      .captureWindowState({ alwaysOnTop: s.always_on_top, scale: s.scale, opacity: s.opacity })
      .catch((error) => console.error('Failed to save window state', error));
  }, []);

  const patch = useCallback((fields: Partial<AppState>) => dispatch({ type: 'set', patch: fields }), []);

  return { state, dispatch, derived, snapshot, latest, layout, ports, portsRef, inShell, timeouts, refs, api, patch, saveWindowState };
}
