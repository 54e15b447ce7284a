// Reading and writing the state record in browser storage.
import type { AppConfig, ChatMessage, WindowSettings } from '../types/records';
import { normalizeLevel } from './levels';
import { languageOf } from '../types/language';
import { isRecord } from '../types/guards';
import { clamp, isFiniteNumber } from '../types/numbers';
import { pageStorage } from '../types/pageStorage';
import { outputVolumeOf, speechRateOf } from '../types/preferences';
import {
  normalizeBond,
  normalizeCommunicationStyle,
  normalizeDeviceId,
  normalizePersonalityStyle,
  normalizePoddoName,
  normalizeUserAbout,
  normalizeVoiceProfile,
  roundClamp,
} from './normalise';
import {
  BrowserEngineState,
  EngineProfile,
  HABIT_SCORE_CAP,
  LEGACY_STORAGE_KEYS,
  STORAGE_KEY,
  defaultConfig,
  defaultProfile,
  defaultSettings,
  defaultState,
} from './state';
import { applyFirstDayBond } from './timeStep';

// Unreadable stored text is copied here (with the time of the rescue) before it is overwritten.
export const UNREADABLE_KEY_PREFIX = `${STORAGE_KEY}-unreadable-`;

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem' | 'removeItem' | 'key' | 'length'>;

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  get length(): number {
    return this.items.size;
  }
  key(index: number): string | null {
    return Array.from(this.items.keys())[index] ?? null;
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

let override: Storage | null = null;
let fallback: MemoryStorage | null = null;

// Tests may hand in their own storage; null goes back to the page's.
export function setEngineStorage(storage: Storage | null): void {
  override = storage;
}

function storage(): Storage {
  if (override) return override;
  const page = pageStorage();
  if (page) return page;
  fallback ??= new MemoryStorage();
  return fallback;
}

// Overlays the stored values whose type matches the default's (a null default takes text).
function overlay<T extends object>(base: T, stored: unknown): T {
  if (!isRecord(stored)) return base;
  const out = { ...base } as Record<string, unknown>;
  for (const [key, def] of Object.entries(base)) {
    const value = stored[key];
    if (value === undefined) continue;
    if (def === null ? typeof value === 'string' || value === null : typeof value === typeof def) {
      if (typeof value === 'number' && !Number.isFinite(value)) continue;
      out[key] = value;
    }
  }
  return out as T;
}

export function readConfig(stored: unknown): AppConfig {
  const base = defaultConfig();
  const raw = isRecord(stored) ? stored : {};
  const config = overlay(base, raw);
  config.language = languageOf(typeof raw.language === 'string' ? raw.language : null);
  config.user_about = normalizeUserAbout(raw.user_about);
  config.poddo_name = normalizePoddoName(raw.poddo_name);
  config.voice_profile = normalizeVoiceProfile(raw.voice_profile);
  config.personality_style = normalizePersonalityStyle(raw.personality_style);
  config.communication_style = normalizeCommunicationStyle(raw.communication_style);
  config.mic_input_device_id = normalizeDeviceId(raw.mic_input_device_id);
  config.speaker_output_device_id = normalizeDeviceId(raw.speaker_output_device_id);
  config.output_volume = outputVolumeOf(raw.output_volume);
  config.speech_rate = speechRateOf(raw.speech_rate);
  return config;
}

export function readSettings(stored: unknown, nowMs: number): WindowSettings {
  return overlay(defaultSettings(nowMs), stored);
}

export function readProfile(stored: unknown, nowMs: number): EngineProfile {
  const base = defaultProfile(nowMs);
  const raw = isRecord(stored) ? stored : {};
  const profile = overlay(base, raw);
  profile.milestone_data = Array.isArray(raw.milestone_data)
    ? raw.milestone_data.filter((m): m is string => typeof m === 'string')
    : base.milestone_data;
  profile.bond_level = normalizeBond(raw.bond_level);
  profile.hunger = roundClamp(raw.hunger, 0, 100, base.hunger);
  profile.energy = roundClamp(raw.energy, 0, 100, base.energy);
  profile.conversation_count = Math.max(0, Math.round(profile.conversation_count));
  const decay = typeof raw.last_level_decay_at === 'string' ? raw.last_level_decay_at.trim() : '';
  const seen = typeof raw.last_seen_at === 'string' ? raw.last_seen_at : '';
  profile.last_level_decay_at = decay || seen || base.last_level_decay_at;
  applyFirstDayBond(profile, nowMs);
  normalizeLevel(profile);
  return profile;
}

export function readHabitScores(stored: unknown): Record<string, number> {
  const scores: Record<string, number> = {};
  if (!isRecord(stored)) return scores;
  for (const [topic, value] of Object.entries(stored)) {
    if (isFiniteNumber(value)) scores[topic] = clamp(Math.round(value), 0, HABIT_SCORE_CAP);
  }
  return scores;
}

// Keeps entries that look like chat messages, filling what is missing.
export function readMessages(stored: unknown[]): ChatMessage[] {
  return stored.filter(isRecord).flatMap((m) =>
    typeof m.content === 'string' && typeof m.role === 'string'
      ? [
          {
            id: isFiniteNumber(m.id) ? m.id : 0,
            role: m.role,
            content: m.content,
            emotion: typeof m.emotion === 'string' ? m.emotion : 'idle',
            created_at: typeof m.created_at === 'string' ? m.created_at : '',
          },
        ]
      : [],
  );
}

// The state a stored text describes, or null when the text cannot serve as one.
export function parseState(text: string, nowMs: number): BrowserEngineState | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(raw)) return null;
  if (!isRecord(raw.settings) || !isRecord(raw.profile) || !isRecord(raw.config)) return null;
  if (!Array.isArray(raw.recent_messages)) return null;
  const state = defaultState(nowMs);
  state.settings = readSettings(raw.settings, nowMs);
  state.config = readConfig(raw.config);
  state.profile = readProfile(raw.profile, nowMs);
  state.recent_messages = readMessages(raw.recent_messages);
  state.habit_scores = readHabitScores(raw.habit_scores);
  if (typeof raw.onboarding_needed === 'boolean') state.onboarding_needed = raw.onboarding_needed;
  if (typeof raw.play_window_started_at === 'string' && raw.play_window_started_at.trim() !== '') {
    state.play_window_started_at = raw.play_window_started_at;
  }
  if (isFiniteNumber(raw.play_window_count)) {
    state.play_window_count = Math.max(0, Math.round(raw.play_window_count));
  }
  return state;
}

const ALL_KEYS = [STORAGE_KEY, ...LEGACY_STORAGE_KEYS];

function firstStored(): string | null {
  const store = storage();
  for (const key of ALL_KEYS) {
    const value = store.getItem(key);
    if (value !== null) return value;
  }
  return null;
}

export function loadState(nowMs: number): BrowserEngineState {
  const text = firstStored();
  return (text !== null && parseState(text, nowMs)) || defaultState(nowMs);
}

function rescueKeys(store: Storage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i);
    if (key !== null && key.startsWith(UNREADABLE_KEY_PREFIX)) keys.push(key);
  }
  return keys;
}

// Copies every unreadable stored state to a key of its own, once per distinct text.
function rescueUnreadable(store: Storage, nowMs: number): void {
  for (const key of ALL_KEYS) {
    const text = store.getItem(key);
    if (text === null || parseState(text, nowMs) !== null) continue;
    const existing = rescueKeys(store);
    if (existing.some((k) => store.getItem(k) === text)) continue;
    let target = `${UNREADABLE_KEY_PREFIX}${nowMs}`;
    for (let n = 1; existing.includes(target); n += 1) target = `${UNREADABLE_KEY_PREFIX}${nowMs}-${n}`;
    store.setItem(target, text);
  }
}

// Writes the current key and drops the older ones. Write failures reach the caller.
export function saveState(state: BrowserEngineState, nowMs: number): void {
  const store = storage();
  rescueUnreadable(store, nowMs);
  store.setItem(STORAGE_KEY, JSON.stringify(state));
  for (const key of LEGACY_STORAGE_KEYS) store.removeItem(key);
}

