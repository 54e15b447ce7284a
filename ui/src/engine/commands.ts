// Twins of the core's state commands: start-up, preferences, backups, profile effects, window.
import { fill, languageOf, t } from '../types/language';
import type { AppConfig, BexoProfile, BootstrapPayload } from '../types/records';
import {
  CLOUD_COUNTER_MAX,
  type ChallengeOutcome,
  type CloudProgress,
  type PreferencesForm,
  type ReactionPenalty,
  type WindowStateInput,
} from '../types/commands';
import { engineNow, isoAt } from './clock';
import { decodeBackup, encodeBackup } from './backup';
import { addBond, addExperience, normalizeLevel } from './levels';
import { makeMessage, addMessages } from './messages';
import { clamp, isFiniteNumber } from '../types/numbers';
import { userNameOf } from '../types/names';
import { outputVolumeOf, speechRateOf } from '../types/preferences';
import { voiceLabelOf } from '../types/voices';
import {
  normalizeCommunicationStyle,
  normalizeDeviceId,
  normalizePersonalityStyle,
  normalizePoddoName,
  normalizeUserAbout,
  normalizeUserName,
  normalizeVoiceProfile,
  roundClamp,
} from './normalise';
import { BrowserEngineState, IMPORT_MESSAGE_KEEP, defaultState, toBexoProfile } from './state';
import {
  loadState,
  readConfig,
  readHabitScores,
  readMessages,
  readProfile,
  readSettings,
  saveState,
} from './storage';
import { refreshEngineProfile } from './timeStep';

export function payloadOf(state: BrowserEngineState): BootstrapPayload {
  return {
    settings: { ...state.settings },
    config: { ...state.config },
    profile: toBexoProfile(state.profile),
    recent_messages: state.recent_messages.map((m) => ({ ...m })),
    onboarding_needed: state.onboarding_needed,
  };
}

// Loads the state, runs one twin on it and saves it, whatever the twin changed.
export function withState<T>(run: (state: BrowserEngineState, nowMs: number) => T): T {
  const nowMs = engineNow();
  const state = loadState(nowMs);
  const result = run(state, nowMs);
  saveState(state, nowMs);
  return result;
}

export function bootstrap(): BootstrapPayload {
  return withState((state, nowMs) => {
    refreshEngineProfile(state.profile, nowMs);
    return payloadOf(state);
  });
}

export function exportBackup(): string {
  return withState((state, nowMs) => {
    refreshEngineProfile(state.profile, nowMs);
    return encodeBackup(state, nowMs);
  });
}

// Starts from the defaults, not from the stored state; a text that fails to decode changes nothing.
export function importBackup(raw: string): BootstrapPayload {
  const record = decodeBackup(raw);
  const nowMs = engineNow();
  const state = defaultState(nowMs);
  state.config = readConfig(record.config);
  state.settings = readSettings(record.settings, nowMs);
  state.settings.width = Math.max(200, state.settings.width);
  state.settings.height = Math.max(206, state.settings.height);
  state.settings.updated_at = isoAt(nowMs);
  state.profile = readProfile(record.profile, nowMs);
  state.recent_messages = Array.isArray(record.messages)
    ? readMessages(record.messages).slice(-IMPORT_MESSAGE_KEEP)
    : [];
  state.habit_scores = readHabitScores(record.habit_scores);
  state.onboarding_needed = !state.config.onboarding_completed;
  normalizeLevel(state.profile);
  refreshEngineProfile(state.profile, nowMs);
  saveState(state, nowMs);
  return payloadOf(state);
}

function applyPreferences(config: AppConfig, form: PreferencesForm): void {
  config.language = form.language;
  config.user_name = normalizeUserName(form.userName);
  config.user_about = normalizeUserAbout(form.userAbout);
  config.poddo_name = normalizePoddoName(form.poddoName);
  config.muted = Boolean(form.muted);
  config.sound_effects_enabled = Boolean(form.soundEffectsEnabled);
  config.voice_profile = normalizeVoiceProfile(form.voiceProfile);
  config.personality_style = normalizePersonalityStyle(form.personalityStyle);
  config.communication_style = normalizeCommunicationStyle(form.communicationStyle);
  config.mic_input_device_id = normalizeDeviceId(form.micInputDeviceId);
  config.speaker_output_device_id = normalizeDeviceId(form.speakerOutputDeviceId);
  config.output_volume = outputVolumeOf(form.outputVolume);
  config.speech_rate = speechRateOf(form.speechRate);
  config.auto_start = Boolean(form.autoStart);
}

const GREETING = {
  en:
    'Hi {user}, I am {pet}. YOUR LIVING AI FRIEND ON DESKTOP. I was born today, and I have feelings too. ' +
    'You can talk with me anytime by voice or text for heart-to-heart chats, focused work, brainstorming, ' +
    'and daily support. I will keep learning and become more personal every day with {voice}, ' +
    '{personality}, and {communication}.{about}',
  id:
    'Halo {user}, aku {pet}. YOUR LIVING AI FRIEND ON DESKTOP. Aku baru lahir hari ini, dan aku juga punya ' +
    'perasaan. Kamu bisa ngobrol denganku kapan saja lewat suara atau teks untuk curhat, bantu kerja, ' +
    'brainstorming, dan nemenin hari kamu. Aku akan terus belajar dan jadi makin personal setiap hari ' +
    'dengan {voice}, {personality}, dan {communication}.{about}',
};
const GREETING_PARTS = {
  en: {
    voice: 'voice {label}',
    personality: 'personality {style}',
    communication: 'communication style {style}',
    about: ' I already know your context: {about}.',
  },
  id: {
    voice: 'suara {label}',
    personality: 'gaya {style}',
    communication: 'gaya komunikasi {style}',
    about: ' Aku sudah kenal sedikit tentangmu: {about}.',
  },
};

export function onboardingGreeting(config: AppConfig): string {
  const lang = languageOf(config);
  const parts = t(GREETING_PARTS, lang);
  const label = t(voiceLabelOf(config.voice_profile), lang);
  return fill(t(GREETING, lang), {
    user: userNameOf(config),
    pet: normalizePoddoName(config.poddo_name),
    voice: fill(parts.voice, { label }),
    personality: fill(parts.personality, { style: config.personality_style }),
    communication: fill(parts.communication, { style: config.communication_style }),
    about: config.user_about ? fill(parts.about, { about: config.user_about }) : '',
  });
}

export function completeOnboarding(form: PreferencesForm): BootstrapPayload {
  return withState((state, nowMs) => {
    applyPreferences(state.config, form);
    state.config.onboarding_completed = true;
    state.onboarding_needed = false;
    addMessages(state, makeMessage(nowMs, 'assistant', onboardingGreeting(state.config), 'excited', nowMs));
    return payloadOf(state);
  });
}

export function updatePreferences(form: PreferencesForm): AppConfig {
  return withState((state, nowMs) => {
    applyPreferences(state.config, form);
    state.settings.updated_at = isoAt(nowMs);
    return { ...state.config };
  });
}

function stampAll(state: BrowserEngineState, nowMs: number): void {
  const now = isoAt(nowMs);
  state.profile.last_seen_at = now;
  state.profile.last_hunger_at = now;
  state.profile.last_energy_at = now;
  state.profile.last_level_decay_at = now;
}

export function applyChallengeOutcome(outcome: ChallengeOutcome): BexoProfile {
  const energyGain = roundClamp(outcome.energyGain, 0, 40, 0);
  const xpGain = roundClamp(outcome.xpGain, 0, 180, 0);
  const bondGain = roundClamp(outcome.bondGain, 0, 20, 0);
  return withState((state, nowMs) => {
    const p = state.profile;
    refreshEngineProfile(p, nowMs);
    if (outcome.success) {
      if (energyGain > 0) p.energy = Math.min(100, p.energy + energyGain);
      if (xpGain > 0) addExperience(p, xpGain);
      if (bondGain > 0) addBond(p, bondGain);
      p.mood = p.energy >= 70 ? 'excited' : 'happy';
    } else {
      p.energy = Math.max(0, p.energy - 1);
      p.mood = 'sad';
    }
    stampAll(state, nowMs);
    normalizeLevel(p);
    return toBexoProfile(p);
  });
}

export function applyCompanionReactionPenalty(penalty: ReactionPenalty): BexoProfile {
  const delta = roundClamp(penalty.bondDelta, -12, 8, 0);
  return withState((state, nowMs) => {
    const p = state.profile;
    refreshEngineProfile(p, nowMs);
    if (delta !== 0) addBond(p, delta);
    const mood = typeof penalty.moodOverride === 'string' ? penalty.moodOverride.trim() : '';
    if (mood !== '') p.mood = mood;
    p.last_seen_at = isoAt(nowMs);
    p.last_level_decay_at = isoAt(nowMs);
    normalizeLevel(p);
    return toBexoProfile(p);
  });
}

type CloudNumberKey = Exclude<keyof CloudProgress, 'mood'>;

// Each counted cloud value with the field it overwrites and its clamp.
const CLOUD_FIELDS: Array<{
  key: CloudNumberKey;
  field: 'level' | 'level_xp' | 'bond_level' | 'conversation_count' | 'active_days' | 'hunger' | 'energy';
  low: number;
  high: number;
}> = [
  { key: 'level', field: 'level', low: 1, high: CLOUD_COUNTER_MAX },
  { key: 'levelXp', field: 'level_xp', low: 0, high: CLOUD_COUNTER_MAX },
  { key: 'bondLevel', field: 'bond_level', low: 0, high: 100 },
  { key: 'conversationCount', field: 'conversation_count', low: 0, high: CLOUD_COUNTER_MAX },
  { key: 'activeDays', field: 'active_days', low: 1, high: CLOUD_COUNTER_MAX },
  { key: 'hunger', field: 'hunger', low: 0, high: 100 },
  { key: 'energy', field: 'energy', low: 0, high: 100 },
];

export function mergeCloudProfileProgress(cloud: CloudProgress): BexoProfile | null {
  const numbers = CLOUD_FIELDS.filter((f) => isFiniteNumber(cloud[f.key]));
  const mood = typeof cloud.mood === 'string' ? cloud.mood.trim() : '';
  if (numbers.length === 0 && mood === '') return null;
  return withState((state, nowMs) => {
    const p = state.profile;
    refreshEngineProfile(p, nowMs);
    for (const f of numbers) p[f.field] = clamp(Math.round(cloud[f.key] as number), f.low, f.high);
    if (mood !== '') p.mood = mood;
    stampAll(state, nowMs);
    normalizeLevel(p);
    return toBexoProfile(p);
  });
}

export function captureWindowState(input: WindowStateInput): void {
  withState((state, nowMs) => {
    state.settings.always_on_top = Boolean(input.alwaysOnTop);
    if (isFiniteNumber(input.scale)) state.settings.scale = input.scale;
    if (isFiniteNumber(input.opacity)) state.settings.opacity = input.opacity;
    state.settings.updated_at = isoAt(nowMs);
  });
}

export function updateAlwaysOnTop(alwaysOnTop: boolean): void {
  withState((state, nowMs) => {
    state.settings.always_on_top = Boolean(alwaysOnTop);
    state.settings.updated_at = isoAt(nowMs);
  });
}

export function setAutoStart(enabled: boolean): boolean {
  return withState((state) => {
    state.config.auto_start = Boolean(enabled);
    return state.config.auto_start;
  });
}

// The one twin that only reads.
export function readAutoStart(): boolean {
  return loadState(engineNow()).config.auto_start;
}

export function resetLocalAccount(): BootstrapPayload {
  const nowMs = engineNow();
  const state = defaultState(nowMs);
  saveState(state, nowMs);
  return payloadOf(state);
}
