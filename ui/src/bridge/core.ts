// The one way the UI reaches the native core: inside the window shell each function calls the
// core command with shaped camelCase arguments; in a plain browser it runs the engine's twin.
import { invokeShell, isShellPresent as shellIsPresent } from '../shell/shell';
import type {
  AppConfig,
  BexoProfile,
  BootstrapPayload,
  ChatAttachmentInput,
  ChatReplyPayload,
  PetActionPayload,
  ProactiveEventPayload,
  SpeechAudioPayload,
  TranscriptionReply,
} from '../types/records';
import type {
  ChallengeOutcome,
  CloudProgress,
  CoreTwins,
  PreferencesForm,
  ReactionPenalty,
  WindowStateInput,
} from '../types/commands';
import {
  definedOnly,
  shapeChallengeOutcome,
  shapeCloudProgress,
  shapePreferences,
  shapeReactionPenalty,
} from './shape';

export const CHAT_TIMEOUT_MS = 25_000;

// Decided synchronously on every call: the shell's invoke interface is on the window.
export function isShellPresent(): boolean {
  return shellIsPresent();
}

let engineOverride: CoreTwins | null = null;

// Tests swap the browser twins; null restores the engine.
export function setTwinsForTesting(twins: CoreTwins | null): void {
  engineOverride = twins;
}

// The browser-mode engine is a module of its own: inside the shell it is never needed, and its
// tables would only lengthen the page's start. Without the shell it loads at once; a failed load
// is tried again at the next call.
let engine: Promise<CoreTwins> | null = null;

function loadEngine(): Promise<CoreTwins> {
  engine ??= import('../engine').then(
    (m) => m.browserEngine,
    (error: unknown) => {
      engine = null;
      throw error;
    },
  );
  return engine;
}

if (!shellIsPresent()) void loadEngine().catch((error) => console.error('Failed to load the browser engine', error));

// Calls the twin of a core command.
function twin<K extends keyof CoreTwins>(name: K, ...args: Parameters<CoreTwins[K]>): ReturnType<CoreTwins[K]> {
  const call = (twins: CoreTwins) => (twins[name] as (...a: Parameters<CoreTwins[K]>) => ReturnType<CoreTwins[K]>)(...args);
  if (engineOverride) return call(engineOverride);
  return loadEngine().then((loaded): Promise<unknown> => call(loaded)) as ReturnType<CoreTwins[K]>;
}

// A core command, called a microtask later so that a throwing invoke rejects instead.
function invokeCore<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!shellIsPresent()) return invokeShell<T>(command);
  return Promise.resolve().then(() => invokeShell<T>(command, args === undefined ? undefined : definedOnly(args)));
}

// Starts the command and a timer; the first to finish decides. The core's work is not
// cancelled; a late result is dropped.
export function invokeWithTimeout<T>(command: string, args: Record<string, unknown> | undefined, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let settled = false;
    const timer = setTimeout(() => {
      if (settled) return;
      settled = true;
      reject(new Error(`${command} timed out after ${ms}ms`));
    }, ms);
    invokeCore<T>(command, args).then(
      (value) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

export function bootstrapBexo(): Promise<BootstrapPayload> {
  if (!isShellPresent()) return twin('bootstrapBexo');
  return invokeCore('bootstrap_bexo');
}

export function exportLocalBackup(): Promise<string> {
  if (!isShellPresent()) return twin('exportLocalBackup');
  return invokeCore('export_local_backup');
}

export function importLocalBackup(raw: string): Promise<BootstrapPayload> {
  if (!isShellPresent()) return twin('importLocalBackup', raw);
  return invokeCore('import_local_backup', { rawBackup: raw });
}

export function completeOnboarding(form: PreferencesForm): Promise<BootstrapPayload> {
  const shaped = shapePreferences(form);
  if (!isShellPresent()) return twin('completeOnboarding', shaped);
  return invokeCore('complete_onboarding', { ...shaped });
}

export function updatePreferences(form: PreferencesForm): Promise<AppConfig> {
  const shaped = shapePreferences(form);
  if (!isShellPresent()) return twin('updatePreferences', shaped);
  return invokeCore('update_preferences', { ...shaped });
}

export function applyChallengeOutcome(outcome: ChallengeOutcome): Promise<BexoProfile> {
  const shaped = shapeChallengeOutcome(outcome);
  if (!isShellPresent()) return twin('applyChallengeOutcome', shaped);
  return invokeCore('apply_challenge_outcome', { ...shaped });
}

export function applyCompanionReactionPenalty(penalty: ReactionPenalty): Promise<BexoProfile> {
  const shaped = shapeReactionPenalty(penalty);
  if (!isShellPresent()) return twin('applyCompanionReactionPenalty', shaped);
  return invokeCore('apply_companion_reaction_penalty', { ...shaped });
}

// Null without a call when none of the values counts; the twin shapes its own values.
export async function mergeCloudProfileProgress(cloud: CloudProgress): Promise<BexoProfile | null> {
  if (!isShellPresent()) return twin('mergeCloudProfileProgress', cloud);
  const shaped = shapeCloudProgress(cloud);
  if (shaped === null) return null;
  return invokeCore<BexoProfile>('merge_cloud_profile_progress', { ...shaped });
}

export function performPetAction(action: string, languageOverride?: string | null): Promise<PetActionPayload> {
  if (!isShellPresent()) return twin('performPetAction', action, languageOverride);
  return invokeCore('perform_pet_action', { action, languageOverride });
}

export interface SpeechRequest {
  text: string;
  language: string;
  voiceProfile: string;
}

// The core's answer when neither speech service has a key.
const NO_SPEECH_SERVICE = 'cloud tts unavailable';

// The audio, or none; `noService` tells that the core has no speech service configured.
export interface SpeechOutcome {
  audio: SpeechAudioPayload | null;
  noService: boolean;
}

// Never fails: no shell or any failure answers no audio.
export async function synthesizeSpeech(request: SpeechRequest): Promise<SpeechOutcome> {
  if (!isShellPresent()) return { audio: null, noService: false };
  try {
    const audio = await invokeCore<SpeechAudioPayload>('synthesize_speech', {
      text: request.text,
      language: request.language,
      voiceProfile: request.voiceProfile,
    });
    return { audio, noService: false };
  } catch (error) {
    return { audio: null, noService: failureText(error, '') === NO_SPEECH_SERVICE };
  }
}

export interface TranscriptionRequest {
  audioBase64: string;
  mimeType: string;
  language: string;
}

function failureText(error: unknown, fallback: string): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'object' && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  if (typeof error === 'string' && error) return error;
  return fallback;
}

// No shell: null. A failure is raised again as an Error carrying the failure's text.
export async function transcribeAudio(request: TranscriptionRequest): Promise<TranscriptionReply | null> {
  if (!isShellPresent()) return null;
  try {
    return await invokeCore<TranscriptionReply>('transcribe_audio', {
      audioBase64: request.audioBase64,
      mimeType: request.mimeType,
      language: request.language,
    });
  } catch (error) {
    throw new Error(failureText(error, 'transcribe_audio failed'));
  }
}

export function generateProactiveEvent(languageOverride?: string | null): Promise<ProactiveEventPayload> {
  if (!isShellPresent()) return twin('generateProactiveEvent', languageOverride);
  return invokeCore('generate_proactive_event', { languageOverride });
}

export async function captureWindowState(state: WindowStateInput): Promise<void> {
  if (!isShellPresent()) {
    await twin('captureWindowState', state);
    return;
  }
  await invokeCore('capture_window_state', {
    alwaysOnTop: state.alwaysOnTop,
    scale: state.scale,
    opacity: state.opacity,
    ...(state.petX !== undefined && state.petY !== undefined ? { petX: state.petX, petY: state.petY } : {}),
  });
}

export async function updateAlwaysOnTop(alwaysOnTop: boolean): Promise<void> {
  if (!isShellPresent()) {
    await twin('updateAlwaysOnTop', alwaysOnTop);
    return;
  }
  await invokeCore('update_always_on_top', { alwaysOnTop });
}

export function resetLocalAccount(): Promise<BootstrapPayload> {
  if (!isShellPresent()) return twin('resetLocalAccount');
  return invokeCore('reset_local_account');
}

export function sendChatMessage(
  message: string,
  attachments?: ChatAttachmentInput[] | null,
  languageOverride?: string | null,
): Promise<ChatReplyPayload> {
  const list = attachments ?? [];
  if (!isShellPresent()) return twin('sendChatMessage', message, list, languageOverride);
  return invokeWithTimeout('send_chat_message', { message, attachments: list, languageOverride }, CHAT_TIMEOUT_MS);
}

// What launch at login is after a switch, with the shell's refusal (its own text) when it said no.
export interface AutoStartAnswer {
  enabled: boolean;
  refusal: string | null;
}

function refusalText(error: unknown): string {
  if (typeof error === 'string') return error;
  const message = typeof error === 'object' && error !== null ? (error as { message?: unknown }).message : undefined;
  return typeof message === 'string' ? message : '';
}

// Enables or disables launch at login, then answers whether it is enabled; a reading that fails
// is false.
export async function setAutoStart(enabled: boolean): Promise<AutoStartAnswer> {
  if (!isShellPresent()) return { enabled: await twin('setAutoStart', enabled), refusal: null };
  let refusal: string | null = null;
  try {
    const plugin = await import('./autostart');
    try {
      if (enabled) await plugin.enable();
      else await plugin.disable();
    } catch (error) {
      refusal = refusalText(error);
    }
    return { enabled: await plugin.isEnabled(), refusal };
  } catch (error) {
    return { enabled: false, refusal: refusal ?? refusalText(error) };
  }
}

export async function readAutoStart(): Promise<boolean> {
  if (!isShellPresent()) return twin('readAutoStart');
  try {
    const plugin = await import('./autostart');
    return await plugin.isEnabled();
  } catch {
    return false;
  }
}
