// The root of the web UI: holds the shared state, draws the pet with its bubble, label and
// quick-chat field, decides the window's mode, runs the timers and hosts panel and onboarding.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { MouseEvent as ReactMouseEvent, PointerEvent as ReactPointerEvent } from 'react';
import { CompanionAvatar } from '../avatar/CompanionAvatar';
import { emotionLabel, normalizeUiEmotion, varyIdleMood } from '../avatar/emotions';
import { deriveEvolution, evolutionStageName } from '../avatar/evolution';
import * as bridge from '../bridge/core';
import { shell, VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED } from '../shell/shell';
import type { AppConfig, BexoProfile, ChatAttachmentInput, ChatMessage, WindowSettings } from '../types/records';
import { bubbleDismissMs, bubbleHideMs, correctBubble, layoutBubble, normalizeBubbleText, type Rect } from './bubble';
import {
  ACTIVITY_LABEL_MS,
  CHARACTER_SCALE_MAX,
  CHARACTER_SCALE_MIN,
  CLOCK_TICK_MS,
  DEFAULT_PREFERENCES,
  DRAG_THRESHOLD_PX,
  EMOTION_HOLD_MS,
  FEEDING_BADGE_MS,
  MESSAGES_KEPT,
  MOOD_VARIATION_MS,
  PASS_THROUGH_POLL_MS,
  SPEAKING_WATCHDOG_MS,
  TAP_DELAY_MS,
  WINDOW_SAVE_MS,
} from './constants';
import type { ActionResult, CloudAuthState, CompanionPanelProps, ControllerApi, ControllerSnapshot, OnboardingForm, OnboardingProps } from './contracts';
import {
  activityProgress,
  bodyAnimationClass,
  feedingBadgeText,
  labelInCapitals,
  labelMood,
  labelSizeStep,
  shownEmotion,
  statusLabel,
} from './display';
import { loadPanelSize, savePanelSize } from './panelSize';
import { cursorInWindow, cursorOverPet, holdsMouse } from './passThrough';
import PetStatus from './PetStatus';
import { LIFE_TIMERS, withPorts, type ControllerPorts } from './ports';
import { mergeProfileProgress } from './profileMerge';
import QuickChat from './QuickChat';
import { proactivePollPlan } from './schedule';
import SparkLayer from './SparkLayer';
import { addSpark, makeSpark, SPARK_CHANCE, SPARK_MIN_GAP_MS, type Spark } from './sparks';
import SpeechBubble, { type BubbleView } from './SpeechBubble';
import { notice, petNameOf, pickText, type FeatureFlags } from './text';
import { makeTimeouts, usePeriodic } from './timers';
import {
  applyWindowPlan,
  characterScaleOf,
  choosePanelSideInPage,
  choosePanelSideOnScreen,
  clampPanelSize,
  compactPlan,
  expandedPlan,
  petSizeOf,
  windowModeKey,
  type Anchor,
  type PanelSide,
} from './windowMode';
import { windowOps, type Point, type Size } from './windowOps';

const HOLD_EXEMPT = new Set(['idle', 'blink', 'speaking', 'listening']);
const SILENT_EMOTIONS = new Set(['idle', 'blink', 'thinking', 'listening', 'speaking']);
const BORED_HINTS = ['bosan', 'bosen', 'bored', 'too quiet', 'terlalu hening'];
const EMOTION_SOUND_GAP_MS = 950;
const BUBBLE_SOUND_GAP_MS = 1_200;
const BUBBLE_PLACE_MS = 120;
const DEFAULT_PET_TOP = 60;

interface DragState {
  pointerId: number;
  startX: number;
  startY: number;
  moved: boolean;
  draggingStarted: boolean;
}

interface BubbleState {
  text: string;
  serial: number;
}

const clampVolume = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 1);
const nowIso = () => new Date().toISOString();

function rectOf(el: Element | null): Rect | null {
  if (!el) return null;
  const r = el.getBoundingClientRect();
  if (r.width === 0 && r.height === 0) return null;
  return { top: r.top, left: r.left, right: r.right, bottom: r.bottom };
}

function viewportSize(): Size {
  return { width: window.innerWidth, height: window.innerHeight };
}

// The fourteen preference values as the core takes them.
export function preferencesForm(c: AppConfig) {
  return {
    language: c.language,
    userName: c.user_name ?? '',
    userAbout: c.user_about ?? '',
    poddoName: c.poddo_name,
    muted: c.muted,
    soundEffectsEnabled: c.sound_effects_enabled,
    voiceProfile: c.voice_profile,
    personalityStyle: c.personality_style,
    communicationStyle: c.communication_style,
    micInputDeviceId: c.mic_input_device_id,
    speakerOutputDeviceId: c.speaker_output_device_id,
    outputVolume: clampVolume(c.output_volume),
    speechRate: Math.min(2.4, Math.max(0.75, Number.isFinite(c.speech_rate) ? c.speech_rate : 1)),
    autoStart: Boolean(c.auto_start),
  };
}

const withLanguage = (c: AppConfig): AppConfig => ({ ...c, language: c.language === 'en' ? 'en' : 'id' });

const normalizeMessages = (list: ChatMessage[]) => list.map((m) => ({ ...m, emotion: normalizeUiEmotion(m.emotion) }));

export interface CompanionAppProps {
  ports?: Partial<ControllerPorts>;
}

export default function CompanionApp({ ports: overrides }: CompanionAppProps) {
  const ports = useMemo(() => withPorts(overrides), [overrides]);
  const inShell = useMemo(() => bridge.isShellPresent(), []);

  const [loading, setLoading] = useState(true);
  const [panelOpen, setPanelOpenState] = useState(false);
  const [miniGameOpen, setMiniGameOpen] = useState(false);
  const [onboardingNeeded, setOnboardingNeeded] = useState(false);
  const [onboardingSubmitting, setOnboardingSubmitting] = useState(false);
  const [onboardingError, setOnboardingError] = useState<string | null>(null);
  const [onboardingNotice, setOnboardingNotice] = useState<string | null>(null);
  const [panelSide, setPanelSide] = useState<PanelSide>('right');
  const [panelSize, setPanelSizeState] = useState<Size>(() => loadPanelSize());
  const [emotion, setEmotionState] = useState('idle');
  const [messages, setMessagesState] = useState<ChatMessage[]>([]);
  const [profile, setProfileState] = useState<BexoProfile | null>(null);
  const [settings, setSettingsState] = useState<WindowSettings | null>(null);
  const [config, setConfigState] = useState<AppConfig>(DEFAULT_PREFERENCES);
  const [input, setInputState] = useState('');
  const [attachments, setAttachmentsState] = useState<ChatAttachmentInput[]>([]);
  const [attachmentsBusy, setAttachmentsBusy] = useState(false);
  const [sending, setSendingState] = useState(false);
  const [bubble, setBubble] = useState<BubbleState | null>(null);
  const [bubbleView, setBubbleView] = useState<BubbleView | null>(null);
  const [sparks, setSparks] = useState<Spark[]>([]);
  const [activityLabel, setActivityLabelState] = useState<string | null>(null);
  const [moveKind, setMoveKindState] = useState<string | null>(null);
  const [performanceKind, setPerformanceKindState] = useState<string | null>(null);
  const [clock, setClock] = useState(() => Date.now());
  const [feedingPhase, setFeedingPhase] = useState(0);
  const [savingPreferences, setSavingPreferences] = useState(false);
  const [petActionLoading, setPetActionLoading] = useState(false);
  const [listening, setListeningState] = useState(false);
  const [alwaysOnMic, setAlwaysOnMicState] = useState(false);
  const [featureFlags] = useState<FeatureFlags | null>(null);
  const [appVersion, setAppVersion] = useState('unknown');
  const [online, setOnline] = useState(() => (typeof navigator === 'undefined' ? true : navigator.onLine !== false));
  const [petCenter, setPetCenter] = useState<Point | null>(null);
  const [viewport, setViewport] = useState<Size>(viewportSize);

  const petSlotRef = useRef<HTMLDivElement | null>(null);
  const quickChatRef = useRef<HTMLFormElement | null>(null);
  const bubbleRef = useRef<HTMLDivElement | null>(null);
  const timeouts = useRef(makeTimeouts()).current;
  const alive = useRef(true);
  const lastInteractionAt = useRef(Date.now());
  const drag = useRef<DragState | null>(null);
  const suppressClick = useRef(false);
  const tapTimer = useRef<number | null>(null);
  const anchor = useRef<Anchor | null>(null);
  const appliedModeKey = useRef<string | null>(null);
  const modeBusy = useRef(false);
  const modeAgain = useRef(false);
  const lastIgnore = useRef<boolean | null>(null);
  const onceKeys = useRef(new Set<string>());
  const hideTimer = useRef<number | null>(null);
  const bubbleSerial = useRef(0);
  const lastSparkAt = useRef(0);
  const lastEmotionSoundAt = useRef(0);
  const lastBubbleSoundAt = useRef(0);
  const previousEmotion = useRef('idle');
  const previousTier = useRef<number | null>(null);
  const proactiveInFlight = useRef(false);
  const firstOnline = useRef<boolean | null>(null);

  // Derived values.
  const characterScale = characterScaleOf(settings?.scale);
  const petSize = petSizeOf(characterScale);
  const alwaysOnTop = settings ? settings.always_on_top : true;
  const petName = petNameOf(config);
  const activity = profile?.activity_state || 'idle';
  const activityIdle = activity === 'idle';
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
  const chatAllowed = featureFlags?.openai_enabled !== false;
  const speechAllowed = featureFlags?.tts_enabled !== false;

  const snapshot: ControllerSnapshot = {
    inShell,
    loading,
    onboarding: onboardingNeeded,
    panelOpen,
    miniGameOpen,
    sending,
    listening,
    alwaysOnMic,
    online,
    emotion,
    profile,
    config,
    settings,
    messages,
    input,
    attachments,
    bubbleText: bubble?.text ?? null,
    featureFlags,
    activityLabel,
    moveKind,
    performanceKind,
    petName,
    evolution,
    lastInteractionAt: lastInteractionAt.current,
  };
  // Read by timers and async flows; setters below also write through it at once.
  const latest = useRef(snapshot);
  latest.current = { ...snapshot, lastInteractionAt: lastInteractionAt.current };
  const extra = useRef({ panelSize, panelSide, petSize, characterScale });
  extra.current = { panelSize, panelSide, petSize, characterScale };
  const portsRef = useRef(ports);
  portsRef.current = ports;

  // ---- shared operations ------------------------------------------------------------------

  const setIgnore = useCallback(async (ignore: boolean) => {
    if (!bridge.isShellPresent() || lastIgnore.current === ignore) return;
    try {
      await windowOps.setIgnoreCursorEvents(ignore);
      lastIgnore.current = ignore;
    } catch (error) {
      console.error('Failed to update cursor ignore mode', error);
    }
  }, []);

  const api = useMemo<ControllerApi>(() => {
    const write = <K extends keyof ControllerSnapshot>(key: K, value: ControllerSnapshot[K]) => {
      latest.current = { ...latest.current, [key]: value };
    };
    const a: ControllerApi = {
      state: () => latest.current,
      showBubble(text, ms = 4_200) {
        const t = normalizeBubbleText(text);
        timeouts.cancel(hideTimer.current);
        hideTimer.current = null;
        const serial = ++bubbleSerial.current;
        write('bubbleText', t);
        setBubble({ text: t, serial });
        const delay = bubbleHideMs(t, ms, latest.current.panelOpen);
        if (delay === null) return;
        hideTimer.current = timeouts.later(() => {
          hideTimer.current = null;
          setBubble((b) => (b && b.serial === serial ? null : b));
        }, delay);
      },
      setBubbleText(text) {
        timeouts.cancel(hideTimer.current);
        hideTimer.current = null;
        if (text === null) {
          write('bubbleText', null);
          setBubble(null);
          return;
        }
        const t = normalizeBubbleText(text);
        write('bubbleText', t);
        setBubble({ text: t, serial: ++bubbleSerial.current });
      },
      setEmotion(value) {
        write('emotion', value);
        setEmotionState(value);
      },
      markInteraction() {
        lastInteractionAt.current = Date.now();
        portsRef.current.reactions.onInteraction(a);
      },
      appendMessages(list, options) {
        const cut = options?.cut !== false;
        setMessagesState((prev) => {
          const next = [...prev, ...list];
          const kept = cut && next.length > MESSAGES_KEPT ? next.slice(next.length - MESSAGES_KEPT) : next;
          write('messages', kept);
          return kept;
        });
      },
      setProfile(value) {
        write('profile', value);
        setProfileState(value);
      },
      setConfig(value) {
        write('config', value);
        setConfigState(value);
      },
      setSettings(value) {
        write('settings', value);
        setSettingsState(value);
      },
      setMessages(list) {
        write('messages', list);
        setMessagesState(list);
      },
      setSending(value) {
        write('sending', value);
        setSendingState(value);
      },
      setListening(value) {
        write('listening', value);
        setListeningState(value);
      },
      setAlwaysOnMic(value) {
        write('alwaysOnMic', value);
        setAlwaysOnMicState(value);
      },
      setInput(text) {
        write('input', text);
        setInputState(text);
      },
      setAttachments(list) {
        write('attachments', list);
        setAttachmentsState(list);
      },
      setAttachmentsBusy,
      setActivityLabel(label) {
        write('activityLabel', label);
        setActivityLabelState(label);
      },
      setMoveKind(kind) {
        write('moveKind', kind);
        setMoveKindState(kind);
      },
      setPerformanceKind(kind) {
        write('performanceKind', kind);
        setPerformanceKindState(kind);
      },
      setOnboardingNeeded(needed) {
        write('onboarding', needed);
        setOnboardingNeeded(needed);
      },
      setPanelOpen(open) {
        write('panelOpen', open);
        if (!open) anchor.current = null;
        setPanelOpenState(open);
      },
      playSound(name, factor = 1) {
        const c = latest.current.config;
        portsRef.current.sounds.playSound(name, c.sound_effects_enabled, factor * clampVolume(c.output_volume));
      },
      track(eventName, eventData = null, onceKey) {
        if (onceKey) {
          if (onceKeys.current.has(onceKey)) return;
          onceKeys.current.add(onceKey);
        }
        const c = latest.current.config;
        try {
          portsRef.current.cloud.sendUsageEvent({
            event_name: eventName,
            event_data: eventData,
            user_name: c.user_name,
            companion_name: petNameOf(c),
            language: c.language,
          });
        } catch (error) {
          console.warn('Failed to send usage event', error);
        }
      },
    };
    return a;
  }, [timeouts]);

  const saveWindowState = useCallback(() => {
    const s = latest.current.settings;
    if (!s) return;
    bridge
      .captureWindowState({ alwaysOnTop: s.always_on_top, scale: s.scale, opacity: s.opacity })
      .catch((error) => console.error('Failed to save window state', error));
  }, []);

  // ---- start-up ---------------------------------------------------------------------------

  useEffect(() => {
    alive.current = true;
    let active = true;
    (async () => {
      if (inShell) {
        try {
          const version = await windowOps.appVersion();
          if (active && typeof version === 'string') setAppVersion(version);
        } catch (error) {
          console.warn('Failed to read app version', error);
        }
      } else {
        setAppVersion('web');
      }
      try {
        const payload = await bridge.bootstrapBexo();
        let nextSettings: WindowSettings = payload.settings;
        let nextConfig: AppConfig = payload.config;
        let nextProfile: BexoProfile = payload.profile;
        const cloud = portsRef.current.cloud;
        if (cloud.isConfigured() && payload.config.onboarding_completed) {
          const state = await cloud.pullState(api);
          if (state) {
            nextConfig = { ...nextConfig, ...(state.config ?? {}) } as AppConfig;
            nextSettings = { ...nextSettings, ...(state.settings ?? {}), updated_at: nowIso() } as WindowSettings;
            if (state.profile) {
              const cp = state.profile as Partial<BexoProfile> & Record<string, unknown>;
              try {
                const merged = await bridge.mergeCloudProfileProgress({
                  level: cp.level,
                  levelXp: cp.level_xp,
                  bondLevel: cp.bond_level,
                  conversationCount: cp.conversation_count,
                  activeDays: cp.active_days,
                  hunger: cp.hunger,
                  energy: cp.energy,
                  mood: cp.mood,
                });
                nextProfile = merged ?? mergeProfileProgress(nextProfile, cp);
              } catch (error) {
                console.warn('Cloud profile restored in-memory only', error);
                nextProfile = mergeProfileProgress(nextProfile, cp);
              }
            }
            try {
              await bridge.updatePreferences(preferencesForm(nextConfig));
            } catch (error) {
              console.warn('Cloud restored in-memory but preference persistence failed', error);
            }
          }
        }
        if (inShell) {
          try {
            const plugin = await import('../bridge/autostart');
            nextConfig = { ...nextConfig, auto_start: await plugin.isEnabled() };
          } catch (error) {
            console.warn('Failed to read native auto-start state', error);
          }
        }
        const nextMessages = normalizeMessages(payload.recent_messages ?? []);
        if (!active) return;
        api.setSettings(nextSettings);
        api.setConfig(nextConfig);
        api.setProfile(nextProfile);
        api.setMessages(nextMessages);
        api.setOnboardingNeeded(payload.onboarding_needed);
      } catch (error) {
        console.error('Failed to bootstrap Kivoro', error);
      }
      if (!active) return;
      latest.current = { ...latest.current, loading: false };
      setLoading(false);
    })();
    return () => {
      active = false;
      alive.current = false;
    };
  }, [api, inShell]);

  useEffect(() => {
    if (loading) return;
    api.track('app_boot', { onboarding_completed: latest.current.config.onboarding_completed }, 'app_boot');
  }, [api, loading]);

  // ---- window mode ------------------------------------------------------------------------

  const modeKey = windowModeKey({ panelOpen, onboarding: onboardingNeeded, panelSide, panelSize, petSize });

  const applyWindowMode = useCallback(async () => {
    if (modeBusy.current) {
      modeAgain.current = true;
      return;
    }
    modeBusy.current = true;
    try {
      do {
        modeAgain.current = false;
        const s = latest.current;
        const x = extra.current;
        if (!alive.current || s.loading || !s.settings) break;
        const key = windowModeKey({ panelOpen: s.panelOpen, onboarding: s.onboarding, panelSide: x.panelSide, panelSize: x.panelSize, petSize: x.petSize });
        if (key === appliedModeKey.current) continue;
        try {
          const [outerPosition, outerSize, scaleFactor, monitor] = await Promise.all([
            windowOps.outerPosition(),
            windowOps.outerSize(),
            windowOps.scaleFactor(),
            windowOps.currentMonitor(),
          ]);
          const pet = rectOf(petSlotRef.current);
          const readings = {
            outerPosition,
            outerSize,
            scaleFactor,
            monitor,
            petCenter: pet ? { x: (pet.left + pet.right) / 2, y: (pet.top + pet.bottom) / 2 } : null,
          };
          const expanded = s.panelOpen || s.onboarding;
          const plan = expanded
            ? expandedPlan(
                {
                  onboarding: s.onboarding,
                  panelOpen: s.panelOpen,
                  panelSide: x.panelSide,
                  panelSize: x.panelSize,
                  petSize: x.petSize,
                  stored: { width: s.settings.width, height: s.settings.height },
                  anchor: anchor.current,
                },
                readings,
              )
            : compactPlan(x.petSize, readings);
          await applyWindowPlan(windowOps, plan);
          if (!alive.current) break;
          setPetCenter(plan.petLocal);
          if (expanded) {
            anchor.current = null;
            await setIgnore(false);
          }
          appliedModeKey.current = key;
        } catch (error) {
          console.error('Failed to apply Kivoro window mode', error);
        }
      } while (modeAgain.current);
    } finally {
      modeBusy.current = false;
    }
  }, [setIgnore]);

  useEffect(() => {
    if (!inShell || loading || !settings) return;
    void applyWindowMode();
  }, [inShell, loading, settings !== null, modeKey, applyWindowMode]); // eslint-disable-line react-hooks/exhaustive-deps

  // ---- mouse pass-through and sparks ------------------------------------------------------

  const maybeSpark = useCallback(
    (p: Point) => {
      const now = Date.now();
      if (now - lastSparkAt.current < SPARK_MIN_GAP_MS || Math.random() >= SPARK_CHANCE) return;
      lastSparkAt.current = now;
      const spark = makeSpark(p.x, p.y);
      setSparks((list) => addSpark(list, spark));
      timeouts.later(() => setSparks((list) => list.filter((s) => s.id !== spark.id)), spark.lifeMs);
    },
    [timeouts],
  );

  useEffect(() => {
    if (!inShell) return undefined;
    let stopped = false;
    let timer: number | undefined;
    const held = () => {
      const s = latest.current;
      return holdsMouse({ panelOpen: s.panelOpen, onboarding: s.onboarding, loading: s.loading, pointerHeld: drag.current !== null });
    };
    const run = async () => {
      try {
        if (held()) {
          await setIgnore(false);
        } else {
          const [cursor, outer, sf] = await Promise.all([windowOps.cursorPosition(), windowOps.outerPosition(), windowOps.scaleFactor()]);
          const p = cursorInWindow(cursor, outer, sf);
          const over = cursorOverPet(p, {
            pet: rectOf(petSlotRef.current),
            quickChat: rectOf(quickChatRef.current),
            characterScale: extra.current.characterScale,
          });
          // The pointer may have gone down on the pet while the readings were on their way.
          await setIgnore(held() ? false : !over);
          const s = latest.current;
          if (over && !s.loading && !s.onboarding) maybeSpark(p);
        }
      } catch (error) {
        console.error('Failed to poll cursor pass-through', error);
      }
      if (!stopped) timer = window.setTimeout(run, PASS_THROUGH_POLL_MS);
    };
    void run();
    return () => {
      stopped = true;
      window.clearTimeout(timer);
      void setIgnore(false);
    };
  }, [inShell, maybeSpark, setIgnore]);

  // ---- pointer on the pet -----------------------------------------------------------------

  const clearSelection = () => {
    try {
      window.getSelection()?.removeAllRanges();
    } catch {
      // No selection to clear.
    }
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLButtonElement>) => {
    e.preventDefault();
    clearSelection();
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // Capture is optional.
    }
    suppressClick.current = false;
    drag.current = { pointerId: e.pointerId, startX: e.screenX, startY: e.screenY, moved: false, draggingStarted: false };
    void setIgnore(false);
  };

  const onPointerMove = (e: ReactPointerEvent<HTMLButtonElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    const dx = e.screenX - d.startX;
    const dy = e.screenY - d.startY;
    if (Math.abs(dx) <= DRAG_THRESHOLD_PX && Math.abs(dy) <= DRAG_THRESHOLD_PX) return;
    d.moved = true;
    if (inShell && !d.draggingStarted) {
      d.draggingStarted = true;
      windowOps.startDragging().catch((error) => console.error('Failed to start dragging window', error));
    }
  };

  const endPointer = (e: ReactPointerEvent<HTMLButtonElement>, cancelled: boolean) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    e.preventDefault();
    clearSelection();
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
    drag.current = null;
    if (cancelled || !d.moved) {
      void setIgnore(false);
      return;
    }
    suppressClick.current = true;
    const s = latest.current;
    if (!s.onboarding) {
      api.markInteraction();
      ports.reactions.onDrag(api, Math.round(Math.hypot(e.screenX - d.startX, e.screenY - d.startY)));
    }
    saveWindowState();
    void setIgnore(false);
  };

  const onClick = () => {
    if (suppressClick.current) {
      suppressClick.current = false;
      return;
    }
    if (latest.current.onboarding) return;
    api.markInteraction();
    timeouts.cancel(tapTimer.current);
    tapTimer.current = timeouts.later(() => {
      tapTimer.current = null;
      portsRef.current.reactions.onTap(api);
    }, TAP_DELAY_MS);
  };

  const openPanel = useCallback(async () => {
    const x = extra.current;
    const pet = rectOf(petSlotRef.current);
    if (bridge.isShellPresent()) {
      try {
        const [outer, sf, monitor] = await Promise.all([windowOps.outerPosition(), windowOps.scaleFactor(), windowOps.currentMonitor()]);
        if (!pet) throw new Error('the pet is not laid out');
        const cx = (pet.left + pet.right) / 2;
        const cy = (pet.top + pet.bottom) / 2;
        anchor.current = { globalX: outer.x + cx * sf, globalY: outer.y + cy * sf, localX: cx, localY: cy };
        setPanelSide(choosePanelSideOnScreen({ panelWidth: x.panelSize.width, petLeft: pet.left, petRight: pet.right }, outer, sf, monitor));
      } catch (error) {
        console.error('Failed to capture Kivoro anchor before opening panel', error);
        anchor.current = null;
      }
    } else if (pet) {
      setPanelSide(choosePanelSideInPage({ panelWidth: x.panelSize.width, petLeft: pet.left, petRight: pet.right }, window.innerWidth));
    }
    if (!alive.current) return;
    api.setPanelOpen(true);
  }, [api]);

  const onDoubleClick = (e: ReactMouseEvent) => {
    e.preventDefault();
    timeouts.cancel(tapTimer.current);
    tapTimer.current = null;
    if (latest.current.onboarding) return;
    api.markInteraction();
    api.playSound('tap');
    void openPanel();
  };

  // ---- speech bubble ----------------------------------------------------------------------

  // Bubble dismiss: restarted by every new text and by listening or sending changes.
  useEffect(() => {
    if (!bubble) return undefined;
    const serial = bubble.serial;
    const id = timeouts.later(() => {
      setBubble((b) => {
        if (!b || b.serial !== serial) return b;
        timeouts.cancel(hideTimer.current);
        hideTimer.current = null;
        return null;
      });
    }, bubbleDismissMs(listening, sending));
    return () => timeouts.cancel(id);
  }, [bubble, listening, sending, timeouts]);

  useEffect(() => {
    latest.current = { ...latest.current, bubbleText: bubble?.text ?? null };
    if (!bubble) setBubbleView(null);
  }, [bubble]);

  const placeBubble = useCallback(() => {
    const el = bubbleRef.current;
    const pet = rectOf(petSlotRef.current);
    if (!el || !pet) return;
    const s = latest.current;
    const panelEl = document.querySelector('[data-kivoro-chat-panel="true"]');
    const measured = el.offsetWidth > 0 || el.offsetHeight > 0 ? { width: el.offsetWidth, height: el.offsetHeight } : null;
    const layout = layoutBubble({
      panelOpen: s.panelOpen,
      windowWidth: window.innerWidth,
      windowHeight: window.innerHeight,
      pet,
      panel: rectOf(panelEl),
      quickChatTop: rectOf(quickChatRef.current)?.top ?? null,
      measured,
    });
    let position = { top: layout.top, centerX: layout.centerX, placement: layout.placement };
    if (measured) {
      const rendered = {
        top: position.top,
        bottom: position.top + measured.height,
        left: position.centerX - measured.width / 2,
        right: position.centerX + measured.width / 2,
      };
      position = correctBubble(position, rendered, pet, layout.frame) ?? position;
    }
    const next: BubbleView = { ...position, maxWidth: layout.maxWidth, overflow: layout.overflow };
    setBubbleView((cur) => {
      if (
        cur &&
        Math.abs(cur.top - next.top) < 0.5 &&
        Math.abs(cur.centerX - next.centerX) < 0.5 &&
        Math.abs(cur.maxWidth - next.maxWidth) < 0.5 &&
        cur.placement === next.placement &&
        cur.overflow === next.overflow
      ) {
        return cur;
      }
      return next;
    });
  }, []);

  useLayoutEffect(() => {
    if (bubble) placeBubble();
  }, [bubble, bubbleView, placeBubble, viewport, petCenter, panelOpen]);

  useEffect(() => {
    if (!bubble) return undefined;
    let frame = window.requestAnimationFrame(placeBubble);
    const id = window.setInterval(() => {
      window.cancelAnimationFrame(frame);
      frame = window.requestAnimationFrame(placeBubble);
    }, BUBBLE_PLACE_MS);
    return () => {
      window.cancelAnimationFrame(frame);
      window.clearInterval(id);
    };
  }, [bubble !== null, placeBubble]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const onResize = () => setViewport(viewportSize());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  // Bubble sound: not during onboarding, with the panel open, or while sending or listening.
  useEffect(() => {
    if (!bubble) return;
    const s = latest.current;
    if (s.onboarding || s.panelOpen || s.sending || s.listening) return;
    const now = Date.now();
    if (now - lastBubbleSoundAt.current < BUBBLE_SOUND_GAP_MS) return;
    lastBubbleSoundAt.current = now;
    api.playSound('bubble_pop', 0.66);
  }, [api, bubble?.serial]); // eslint-disable-line react-hooks/exhaustive-deps

  // ---- emotion ----------------------------------------------------------------------------

  useEffect(() => {
    if (HOLD_EXEMPT.has(emotion) || sending || !activityIdle) return undefined;
    const id = timeouts.later(() => api.setEmotion('idle'), EMOTION_HOLD_MS);
    return () => timeouts.cancel(id);
  }, [api, emotion, sending, activityIdle, timeouts]);

  useEffect(() => {
    if (emotion !== 'speaking') return undefined;
    const id = timeouts.later(() => {
      const s = latest.current;
      const p = portsRef.current;
      if (p.speech.isSpeaking() || s.sending || s.listening || p.voice.isTurnRunning() || p.reactions.isPerforming()) return;
      const mood = normalizeUiEmotion(s.profile?.mood ?? 'idle');
      api.setEmotion(mood === 'speaking' || mood === 'listening' || mood === 'thinking' ? 'idle' : mood);
    }, SPEAKING_WATCHDOG_MS);
    return () => timeouts.cancel(id);
  }, [api, emotion, timeouts]);

  usePeriodic(!loading && !onboardingNeeded, MOOD_VARIATION_MS, false, () => {
    const s = latest.current;
    if ((s.profile?.activity_state || 'idle') !== 'idle' || s.sending || s.emotion !== 'idle') return;
    const m = varyIdleMood(s.profile?.mood ?? 'idle');
    const shown = m === 'idle' ? 'blink' : m;
    api.setEmotion(shown);
    const back = () => {
      if (latest.current.emotion === shown) api.setEmotion('idle');
    };
    timeouts.later(back, m === 'idle' ? 140 : 900 + Math.floor(Math.random() * 1_100));
  });

  useEffect(() => {
    const before = previousEmotion.current;
    previousEmotion.current = emotion;
    if (before === emotion || SILENT_EMOTIONS.has(emotion)) return;
    const s = latest.current;
    if (s.onboarding || s.sending || s.listening || portsRef.current.reactions.isPerforming()) return;
    const now = Date.now();
    if (now - lastEmotionSoundAt.current < EMOTION_SOUND_GAP_MS) return;
    lastEmotionSoundAt.current = now;
    let sound = emotion;
    if (emotion === 'curious') {
      const last = s.messages[s.messages.length - 1]?.content ?? '';
      const hay = `${s.bubbleText ?? ''}\n${last}`.toLowerCase();
      if (BORED_HINTS.some((w) => hay.includes(w))) sound = 'bored';
    }
    portsRef.current.sounds.playEmotionSound(sound, s.config.sound_effects_enabled, 0.78 * clampVolume(s.config.output_volume));
  }, [emotion]);

  useEffect(() => {
    const tier = evolution.tier;
    if (loading) {
      previousTier.current = null;
      return;
    }
    const before = previousTier.current;
    previousTier.current = tier;
    if (before === null || tier <= before || onboardingNeeded) return;
    api.showBubble(notice(latest.current.config, 'evolved', { n: String(tier) }), 5_200);
    api.playSound('mood_shift', 0.82);
  }, [api, evolution.tier, loading, onboardingNeeded]);

  // ---- timers -----------------------------------------------------------------------------

  usePeriodic(!activityIdle, CLOCK_TICK_MS, true, () => setClock(Date.now()));

  usePeriodic(settings !== null, WINDOW_SAVE_MS, false, saveWindowState);

  const feeding = activity === 'feeding' || activityLabel === 'feeding';
  usePeriodic(feeding, FEEDING_BADGE_MS, false, () => setFeedingPhase((p) => (p + 1) % 4));

  useEffect(() => {
    if (!activityLabel) return undefined;
    const label = activityLabel;
    const id = timeouts.later(() => {
      if (latest.current.activityLabel === label) api.setActivityLabel(null);
    }, ACTIVITY_LABEL_MS);
    return () => timeouts.cancel(id);
  }, [api, activityLabel, timeouts]);

  const pollProactive = useCallback(async () => {
    if (proactiveInFlight.current) return;
    proactiveInFlight.current = true;
    try {
      const payload = await bridge.generateProactiveEvent(latest.current.config.language);
      if (!alive.current) return;
      api.setProfile(payload.profile);
      if (!payload.event) return;
      const event = { ...payload.event, emotion: normalizeUiEmotion(payload.event.emotion) };
      api.appendMessages([event]);
      const p = portsRef.current;
      const kind = p.chat.detectPerformanceIntent(event.content);
      if (kind) {
        api.setEmotion('excited');
        api.showBubble(event.content, 5_200);
        api.playSound('receive');
        p.reactions.startPerformance(api, kind);
      } else {
        api.setEmotion(event.emotion);
        api.showBubble(event.content, 5_200);
        api.playSound('receive');
        p.speech.speakReply(api, event.content, event.emotion);
      }
    } catch (error) {
      console.error('Failed to fetch proactive event', error);
    } finally {
      proactiveInFlight.current = false;
    }
  }, [api]);

  const pollPlan = proactivePollPlan({ loading, onboarding: onboardingNeeded, miniGameOpen, sending, online, activityIdle });
  usePeriodic(pollPlan !== null, pollPlan?.periodMs ?? 0, pollPlan?.immediate ?? false, () => void pollProactive());

  for (const timer of LIFE_TIMERS) {
    const handler = ports.timers[timer.name];
    // The table is fixed, so the hooks keep their order.
    // eslint-disable-next-line react-hooks/rules-of-hooks
    usePeriodic(handler !== undefined && timer.runsWhile(snapshot), timer.periodMs, timer.immediate, () => handler?.(api));
  }

  // ---- connectivity, shortcut events, unload ----------------------------------------------

  useEffect(() => {
    if (loading || firstOnline.current !== null) return;
    firstOnline.current = online;
    if (!online) {
      api.showBubble(notice(latest.current.config, 'offline'), 6_400);
      api.setEmotion('confused');
    }
  }, [api, loading, online]);

  useEffect(() => {
    const change = (value: boolean) => {
      latest.current = { ...latest.current, online: value };
      setOnline(value);
      if (latest.current.loading) return;
      if (value) {
        api.showBubble(notice(latest.current.config, 'backOnline'), 2_800);
      } else {
        api.showBubble(notice(latest.current.config, 'offline'), 6_400);
        api.setEmotion('confused');
        portsRef.current.voice.setAlwaysOnMic(api, false);
      }
    };
    const goOnline = () => change(true);
    const goOffline = () => change(false);
    window.addEventListener('online', goOnline);
    window.addEventListener('offline', goOffline);
    return () => {
      window.removeEventListener('online', goOnline);
      window.removeEventListener('offline', goOffline);
    };
  }, [api]);

  useEffect(() => {
    const s = shell();
    if (!s) return undefined;
    let active = true;
    const unlisteners: Array<() => void> = [];
    const bind = (event: string, handle: () => void, failure: string) => {
      s.listen(event, () => {
        if (active) handle();
      }).then(
        (unlisten) => {
          if (active) unlisteners.push(unlisten);
          else unlisten();
        },
        (error) => console.error(failure, error),
      );
    };
    bind(
      VOICE_SHORTCUT_PRESSED,
      () => {
        if (!latest.current.listening) portsRef.current.voice.startVoiceTurn(api, 'manual');
      },
      'Failed to bind voice shortcut pressed listener',
    );
    bind(
      VOICE_SHORTCUT_RELEASED,
      () => {
        if (latest.current.listening) portsRef.current.voice.endVoiceTurn(api);
      },
      'Failed to bind voice shortcut released listener',
    );
    return () => {
      active = false;
      unlisteners.splice(0).forEach((unlisten) => unlisten());
    };
  }, [api]);

  useEffect(() => {
    const stopEverything = () => {
      const p = portsRef.current;
      p.voice.abort(api);
      drag.current = null;
      timeouts.cancel(tapTimer.current);
      tapTimer.current = null;
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      p.reactions.stopAll(api);
      p.speech.stopSpeech(api);
    };
    const onUnload = () => {
      saveWindowState();
      stopEverything();
    };
    window.addEventListener('beforeunload', onUnload);
    return () => {
      window.removeEventListener('beforeunload', onUnload);
      stopEverything();
      timeouts.clearAll();
    };
  }, [api, saveWindowState, timeouts]);

  // ---- settings handlers ------------------------------------------------------------------

  const savePreferences = useCallback(
    async (change: Partial<AppConfig>, failure: string): Promise<boolean> => {
      const merged = { ...latest.current.config, ...change };
      api.setConfig(merged);
      setSavingPreferences(true);
      try {
        const saved = withLanguage(await bridge.updatePreferences(preferencesForm(merged)));
        if (!alive.current) return true;
        api.setConfig(saved);
        if (bridge.isShellPresent()) await bridge.setAutoStart(Boolean(saved.auto_start));
        return true;
      } catch (error) {
        console.error(failure, error);
        return false;
      } finally {
        if (alive.current) setSavingPreferences(false);
      }
    },
    [api],
  );

  const toggleMute = useCallback(() => {
    const muted = !latest.current.config.muted;
    if (muted) {
      const p = portsRef.current;
      p.reactions.stopPerformance(api, 'idle');
      p.voice.setAlwaysOnMic(api, false);
      p.voice.abort(api);
      api.setListening(false);
      p.speech.stopSpeech(api);
    }
    void savePreferences({ muted }, 'Failed to update mute mode');
  }, [api, savePreferences]);

  const toggleSoundEffects = useCallback(() => {
    const c = latest.current.config;
    const enabled = !c.sound_effects_enabled;
    void savePreferences({ sound_effects_enabled: enabled }, 'Failed to update sound effects');
    portsRef.current.sounds.playSound(enabled ? 'toggle_on' : 'toggle_off', true, clampVolume(c.output_volume));
  }, [savePreferences]);

  const toggleAlwaysOnTop = useCallback(() => {
    const s = latest.current.settings;
    const flag = !(s ? s.always_on_top : true);
    if (s) api.setSettings({ ...s, always_on_top: flag, updated_at: nowIso() });
    bridge.updateAlwaysOnTop(flag).catch((error) => console.error('Failed to update always-on-top', error));
  }, [api]);

  const changeCharacterScale = useCallback(
    (value: number) => {
      const scale = Math.min(CHARACTER_SCALE_MAX, Math.max(CHARACTER_SCALE_MIN, Number.isFinite(value) ? value : 1));
      const s = latest.current.settings;
      if (s) api.setSettings({ ...s, scale, updated_at: nowIso() });
      bridge
        .captureWindowState({ alwaysOnTop: s ? s.always_on_top : true, scale, opacity: s?.opacity ?? 1 })
        .catch((error) => console.error('Failed to save character scale', error));
    },
    [api],
  );

  const changePanelSize = useCallback((size: Size) => {
    const next = clampPanelSize(size);
    setPanelSizeState(next);
    savePanelSize(next);
  }, []);

  const sendTurn = useCallback(
    (text: string, files: ChatAttachmentInput[], showReplyBubble: boolean) =>
      portsRef.current.chat.sendChatTurn(api, text, files, { showReplyBubble }).catch((error) => console.error('Failed to send chat message', error)),
    [api],
  );

  const submitOnboarding = useCallback(
    async (form: OnboardingForm) => {
      setOnboardingSubmitting(true);
      setOnboardingError(null);
      setOnboardingNotice(null);
      try {
        const result = await portsRef.current.flows.submitOnboarding(api, form);
        if (!alive.current) return;
        setOnboardingError(result.error);
        setOnboardingNotice(result.notice);
      } finally {
        if (alive.current) setOnboardingSubmitting(false);
      }
    },
    [api],
  );

  // ---- render -----------------------------------------------------------------------------

  if (loading) {
    return <main className="h-full w-full" onContextMenu={(e) => e.preventDefault()} />;
  }

  const center = petCenter ?? { x: viewport.width / 2, y: petSize / 2 + DEFAULT_PET_TOP };
  const petLeft = center.x - petSize / 2;
  const petTop = center.y - petSize / 2;
  const petBottom = petTop + petSize;
  const performing = performanceKind !== null || ports.reactions.isPerforming();
  const shown = normalizeUiEmotion(
    shownEmotion({ emotion, performing, sending, listening, activity, profileMood: profile?.mood }, normalizeUiEmotion),
  );
  const progress = activityProgress(activity, profile?.activity_until, clock);
  const mood = labelMood(emotion, sending, profile?.mood);
  const label = statusLabel({ activityLabel, activity, progress, labelMood: mood, language: config.language }, emotionLabel);
  const compact = !panelOpen && !onboardingNeeded;
  const quickOffset = progress !== null ? (online ? 58 : 84) : online ? 34 : 62;
  const quickWidth = Math.round(Math.min(220, Math.max(142, petSize - 24)));
  const cloudAuthState: CloudAuthState = { authenticated: false, mode: null, username: null, user_id: null };

  const panelProps: CompanionPanelProps = {
    messages,
    profile,
    config,
    input,
    attachments,
    attachmentsBusy,
    thinking: sending,
    alwaysOnTop,
    savingPreferences,
    petActionLoading,
    ttsAvailable: typeof window !== 'undefined' && 'speechSynthesis' in window && speechAllowed,
    sttAvailable: ports.voice.captureAvailable() && chatAllowed,
    networkOnline: online,
    listening,
    alwaysListeningMic: alwaysOnMic,
    audioInputDevices: [],
    audioOutputDevices: [],
    audioInputDetectedCount: 0,
    audioOutputDetectedCount: 0,
    audioOutputSupported: false,
    evolutionTier: evolution.tier,
    evolutionName: evolutionStageName(evolution.visual, config.language),
    nextEvolutionLevel: evolution.nextTierLevel,
    characterScale,
    placement: panelSide,
    panelSize,
    featureFlags,
    patchNotes: [],
    leaderboard: [],
    cloudConfigured: ports.cloud.isConfigured(),
    backupBusy: false,
    resetAccountBusy: false,
    feedbackSubmitting: false,
    cloudAuthState,
    authBusy: false,
    appCurrentVersion: appVersion,
    appLatestVersion: null,
    appUpdateChecking: false,
    appUpdateNotice: null,
    onInputChange: (text) => api.setInput(text),
    onSubmit: () => void sendTurn(latest.current.input, latest.current.attachments, false),
    onPickAttachments: (files) => void ports.chat.addChatAttachments(api, files),
    onRemoveAttachment: (id) => api.setAttachments(latest.current.attachments.filter((a) => a.id !== id)),
    onToggleAlwaysOnTop: toggleAlwaysOnTop,
    onToggleMute: toggleMute,
    onToggleSoundEffects: toggleSoundEffects,
    onToggleAutoStart: (enabled) => savePreferences({ auto_start: enabled }, 'Failed to update auto start'),
    onChangeLanguage: (language) => savePreferences({ language: language === 'en' ? 'en' : 'id' }, 'Failed to update language'),
    onChangeVoiceProfile: (voice) => savePreferences({ voice_profile: voice }, 'Failed to update voice profile'),
    onChangePersonalityStyle: (style) => savePreferences({ personality_style: style }, 'Failed to update personality style'),
    onChangeCommunicationStyle: (style) => savePreferences({ communication_style: style }, 'Failed to update communication style'),
    onSaveDisplayName: (name) => savePreferences({ user_name: name.trim() || null }, 'Failed to update display name'),
    onSaveUserAbout: (about) => savePreferences({ user_about: about.trim() || null }, 'Failed to update user about'),
    onSaveKivoroName: (name) => savePreferences({ poddo_name: name.trim() || 'Kivoro' }, 'Failed to update Kivoro name'),
    onPetAction: (action) => {
      const s = latest.current;
      if (s.sending || s.onboarding) return;
      setPetActionLoading(true);
      ports.reactions.onPetAction(api, action).finally(() => alive.current && setPetActionLoading(false));
    },
    onPreviewVoice: () => ports.speech.previewVoice(api),
    onVoicePressStart: () => ports.voice.startVoiceTurn(api, 'manual'),
    onVoicePressEnd: () => ports.voice.endVoiceTurn(api),
    onToggleAlwaysListeningMic: () => ports.voice.setAlwaysOnMic(api, !latest.current.alwaysOnMic),
    onChangeMicInputDevice: (id) => void savePreferences({ mic_input_device_id: id }, 'Failed to update mic input device'),
    onChangeSpeakerOutputDevice: (id) => void savePreferences({ speaker_output_device_id: id }, 'Failed to update speaker output device'),
    onRequestMicrophonePermission: () => {},
    onChangeOutputVolume: (volume) => void savePreferences({ output_volume: clampVolume(volume) }, 'Failed to update output volume'),
    onChangeSpeechRate: (rate) =>
      void savePreferences({ speech_rate: Math.min(2.4, Math.max(0.75, Number.isFinite(rate) ? rate : 1)) }, 'Failed to update speech rate'),
    onPanelSizeChange: changePanelSize,
    onChangeCharacterScale: changeCharacterScale,
    onRefreshLeaderboard: () => ports.timers.leaderboard?.(api),
    onExportBackup: () => ports.flows.exportBackup(api),
    onImportBackup: (file) => ports.flows.importBackup(api, file),
    onResetAccount: () => ports.flows.resetAccount(api),
    onSubmitFeedback: async () => false,
    onCloudAuthRegister: async (): Promise<ActionResult> => ({ ok: false, message: '' }),
    onCloudAuthLogin: async (): Promise<ActionResult> => ({ ok: false, message: '' }),
    onCloudAuthLogout: async (): Promise<ActionResult> => ({ ok: false, message: '' }),
    onCheckAppUpdate: () => ports.timers.updateCheck?.(api),
    onMiniGameOpenChange: setMiniGameOpen,
    onClose: () => api.setPanelOpen(false),
  };

  const onboardingProps: OnboardingProps = {
    submitting: onboardingSubmitting,
    submitError: onboardingError,
    submitNotice: onboardingNotice,
    requireAccount: ports.cloud.isConfigured(),
    previewingVoice: false,
    backupBusy: false,
    defaultLanguage: config.language,
    defaultKivoroName: config.poddo_name || 'Kivoro',
    defaultVoiceProfile: config.voice_profile,
    defaultPersonalityStyle: config.personality_style,
    defaultCommunicationStyle: config.communication_style,
    onPreviewVoice: (choice) => ports.speech.previewVoice(api, choice),
    onImportBackup: (file) => ports.flows.importBackup(api, file),
    onSubmit: (form) => void submitOnboarding(form),
  };

  const Panel = ports.Panel;
  const Onboarding = ports.Onboarding;
  const statusBright = input !== '' || progress !== null || !activityIdle;

  return (
    <main
      className="kivoro-no-select relative h-full w-full overflow-hidden"
      data-testid="kivoro-main"
      data-mode={compact ? 'compact' : 'expanded'}
      onContextMenu={(e) => e.preventDefault()}
    >
      <SparkLayer sparks={sparks} />
      <div
        ref={petSlotRef}
        data-testid="kivoro-pet-slot"
        className="absolute"
        style={{ left: petLeft, top: petTop, width: petSize, height: petSize }}
      >
        <button
          type="button"
          data-testid="kivoro-pet"
          aria-label="Toggle chat panel"
          draggable={false}
          className="kivoro-character-hitbox kivoro-no-select block h-full w-full cursor-grab touch-none border-0 bg-transparent p-0 outline-none transition-transform duration-200 hover:scale-[1.015]"
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={(e) => endPointer(e, false)}
          onPointerCancel={(e) => endPointer(e, true)}
          onClick={onClick}
          onDoubleClick={onDoubleClick}
          onDragStart={(e) => e.preventDefault()}
        >
          <div className={`h-full w-full ${bodyAnimationClass(performanceKind, moveKind, activity)}`} data-testid="kivoro-pet-body">
            <CompanionAvatar emotion={shown} size={petSize} activityState={activity} evolution={evolution.visual} />
          </div>
        </button>
      </div>
      {bubble && <SpeechBubble ref={bubbleRef} text={bubble.text} view={bubbleView} windowWidth={viewport.width} />}
      <PetStatus
        label={label}
        capitals={labelInCapitals(label, progress !== null)}
        sizeStep={labelSizeStep(characterScale)}
        bright={statusBright}
        feedingBadge={feeding ? feedingBadgeText(feedingPhase, config.language) : null}
        offlineBadge={online ? null : pickText(config, 'Offline • Mode Terbatas', 'Offline • Limited Mode')}
        progress={progress}
        style={{ left: center.x, top: petBottom + 2 }}
      />
      {compact && (
        <QuickChat
          ref={quickChatRef}
          value={input}
          placeholder={notice(config, 'quickChat')}
          disabled={sending || onboardingNeeded}
          width={quickWidth}
          style={{ left: center.x, top: petBottom + quickOffset }}
          onChange={(text) => api.setInput(text)}
          onFocus={() => {
            api.markInteraction();
            void setIgnore(false);
          }}
          onSubmit={() => void sendTurn(latest.current.input, [], true)}
        />
      )}
      {panelOpen && <Panel {...panelProps} />}
      {onboardingNeeded && <Onboarding {...onboardingProps} />}
    </main>
  );
}
