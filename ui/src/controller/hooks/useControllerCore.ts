// The controller's core: the state store, the ports, the refs the jobs share, the derived values,
// the snapshot and the shared operations.
import { useCallback, useMemo, useRef, useState, useSyncExternalStore, type MutableRefObject, type RefObject } from 'react';
import { deriveEvolution, type CompanionEvolution } from '../../avatar/evolution';
import { characterScaleOf, petSizeOf } from '../../avatar/size';
import * as bridge from '../../bridge/core';
import { petNameOf } from '../../types/names';
import { createStore, type Store } from '../../types/store';
import type { Size } from '../../types/window';
import { initialAppState, type AppState } from '../appState';
import type { ControllerApi, ControllerPorts, ControllerSnapshot, PanelSide } from '../contracts';
import { makeControllerApi } from '../controllerApi';
import { makeTimeouts, type Timeouts } from '../timers';
import { petPointToStore, type Anchor } from '../windowMode';
import { boxOf, rectOf } from './rects';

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
  statusLabel: RefObject<HTMLSpanElement>;
  bubbleEl: RefObject<HTMLDivElement>;
  alive: MutableRefObject<boolean>;
  lastInteractionAt: MutableRefObject<number>;
  drag: MutableRefObject<DragState | null>;
  tapTimer: MutableRefObject<number | null>;
  hideTimer: MutableRefObject<number | null>;
  anchor: MutableRefObject<Anchor | null>;
  windowPlaced: MutableRefObject<() => void>;
}

// Layout values the window-mode and pass-through jobs read between renders (`core.layout()`).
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
  // The state as rendered; timers and async flows read `store.getState()` or `api.state()`.
  state: AppState;
  store: Store<AppState>;
  derived: Derived;
  snapshot: ControllerSnapshot;
  layout(): LayoutNow;
  // Built once by main.tsx: the same for the controller's life.
  ports: ControllerPorts;
  inShell: boolean;
  timeouts: Timeouts;
  refs: ControllerRefs;
  api: ControllerApi;
  saveWindowState(): void;
}

function useControllerRefs(): ControllerRefs {
  return {
    petSlot: useRef<HTMLDivElement | null>(null),
    quickChat: useRef<HTMLFormElement | null>(null),
    statusLabel: useRef<HTMLSpanElement | null>(null),
    bubbleEl: useRef<HTMLDivElement | null>(null),
    alive: useRef(true),
    lastInteractionAt: useRef(Date.now()),
    drag: useRef<DragState | null>(null),
    tapTimer: useRef<number | null>(null),
    hideTimer: useRef<number | null>(null),
    anchor: useRef<Anchor | null>(null),
    windowPlaced: useRef<() => void>(() => {}),
  };
}

type Evolution = { key: string; value: CompanionEvolution };

// The derived values of a state; the evolution is kept while what it is made of stays.
function derivedOf(state: AppState, last: { current: Evolution | null }): Derived {
  const { settings, config, profile, featureFlags } = state;
  const characterScale = characterScaleOf(settings?.scale);
  const activity = profile?.activity_state || 'idle';
  const input = {
    level: Math.max(1, Math.round(profile?.level ?? 1)),
    createdAt: profile?.created_at ?? '',
    userName: config.user_name ?? '',
    companionName: petNameOf(config),
  };
  const key = JSON.stringify([profile?.level, profile?.created_at, config.user_name, config.poddo_name]);
  if (last.current?.key !== key) last.current = { key, value: deriveEvolution(input) };
  return {
    characterScale,
    petSize: petSizeOf(characterScale),
    alwaysOnTop: settings ? settings.always_on_top : true,
    petName: petNameOf(config),
    activity,
    activityIdle: activity === 'idle',
    evolution: last.current.value,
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

// The store's state read as the controller's snapshot, made again only when the state or the
// last interaction changed.
function snapshotReader(store: Store<AppState>, inShell: boolean, lastInteractionAt: MutableRefObject<number>) {
  const evolution: { current: Evolution | null } = { current: null };
  let last: { state: AppState; at: number; derived: Derived; snapshot: ControllerSnapshot } | null = null;
  const read = (state: AppState) => {
    const at = lastInteractionAt.current;
    if (last?.state !== state || last.at !== at) {
      const derived = last?.state === state ? last.derived : derivedOf(state, evolution);
      last = { state, at, derived, snapshot: snapshotOf(state, derived, inShell, at) };
    }
    return last;
  };
  return { read, snapshot: () => read(store.getState()).snapshot };
}

export function useControllerCore(ports: ControllerPorts): ControllerCore {
  const inShell = useMemo(() => bridge.isShellPresent(), []);
  const [store] = useState(() => createStore(initialAppState()));
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const refs = useControllerRefs();
  const timeouts = useRef(makeTimeouts()).current;
  const bubbleSerial = useRef(0);
  const onceKeys = useRef(new Set<string>());
  const [reader] = useState(() => snapshotReader(store, inShell, refs.lastInteractionAt));
  const { derived, snapshot } = reader.read(state);

  const api = useMemo(
    () =>
      makeControllerApi({
        store,
        snapshot: reader.snapshot,
        ports,
        timeouts,
        hideTimer: refs.hideTimer,
        bubbleSerial,
        lastInteractionAt: refs.lastInteractionAt,
        anchor: refs.anchor,
        windowPlaced: refs.windowPlaced,
        onceKeys: onceKeys.current,
        petBox: () => boxOf(refs.petSlot.current),
      }),
    // All of these keep their identity: the api is made once.
    [store, reader, ports, timeouts, refs.anchor, refs.hideTimer, refs.lastInteractionAt, refs.petSlot, refs.windowPlaced],
  );

  const layout = useCallback((): LayoutNow => {
    const now = store.getState();
    const { petSize, characterScale } = reader.read(now).derived;
    return { panelSize: now.panelSize, panelSide: now.panelSide, petSize, characterScale };
  }, [store, reader]);

  // The pet's centre goes with the window, so a start puts the pet back at its point on screen
  // whatever the window's mode was.
  const saveWindowState = useCallback(() => {
    const s = store.getState().settings;
    if (!s) return;
    const pet = rectOf(refs.petSlot.current);
    const point = petPointToStore(pet && { x: (pet.left + pet.right) / 2, y: (pet.top + pet.bottom) / 2 }, window.devicePixelRatio);
    bridge
      .captureWindowState({ alwaysOnTop: s.always_on_top, scale: s.scale, opacity: s.opacity, ...point })
      .catch((error) => console.error('Failed to save window state', error));
  }, [store, refs.petSlot]);

  return { state, store, derived, snapshot, layout, ports, inShell, timeouts, refs, api, saveWindowState };
}
