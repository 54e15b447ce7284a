// The browser-mode state record and its defaults.
import { defaultAppConfig } from '../types/defaults';
import type { AppConfig, BexoProfile, ChatMessage, WindowSettings } from '../types/records';
import { isoAt } from './clock';

// The profile as the engine keeps it: no activity, cool-down or wake fields.
export type EngineProfile = Omit<
  BexoProfile,
  'activity_state' | 'activity_until' | 'feed_cooldown_until' | 'rest_cooldown_until' | 'wake_pending'
>;

export interface BrowserEngineState {
  settings: WindowSettings;
  config: AppConfig;
  profile: EngineProfile;
  recent_messages: ChatMessage[];
  habit_scores: Record<string, number>;
  onboarding_needed: boolean;
  play_window_started_at: string;
  play_window_count: number;
}

export const STORAGE_KEY = 'kivoro-fallback-state';
// Read when the current key is empty, in this order; removed on every save.
export const LEGACY_STORAGE_KEYS = ['poddo-fallback-state', 'bexo-fallback-state'] as const;

export const MESSAGE_KEEP = 24;
export const IMPORT_MESSAGE_KEEP = 500;
export const HABIT_SCORE_CAP = 9999;
export const MILESTONE_DAYS = [1, 7, 30, 100, 365] as const;

export function defaultSettings(nowMs: number): WindowSettings {
  return {
    position_x: 80,
    position_y: 80,
    width: 620,
    height: 760,
    always_on_top: true,
    scale: 1,
    opacity: 1,
    updated_at: isoAt(nowMs),
  };
}

export function defaultConfig(): AppConfig {
  return defaultAppConfig();
}

export function defaultProfile(nowMs: number): EngineProfile {
  const now = isoAt(nowMs);
  return {
    created_at: now,
    days_alive: 1,
    bond_level: 0,
    level: 1,
    level_xp: 0,
    level_xp_required: 120,
    conversation_count: 0,
    active_days: 1,
    last_seen_at: now,
    milestone_data: ['alive_1d'],
    mood: 'idle',
    hunger: 85,
    energy: 90,
    growth_stage: 'newborn',
    last_nudge_at: now,
    last_hunger_at: now,
    last_energy_at: now,
    active_session_started_at: now,
    last_level_decay_at: now,
    last_wellness_nudge_at: '',
  };
}

export function defaultState(nowMs: number): BrowserEngineState {
  return {
    settings: defaultSettings(nowMs),
    config: defaultConfig(),
    profile: defaultProfile(nowMs),
    recent_messages: [],
    habit_scores: {},
    onboarding_needed: true,
    play_window_started_at: isoAt(nowMs),
    play_window_count: 0,
  };
}

// The profile in the core's shape: the engine's pet is always idle.
export function toBexoProfile(p: EngineProfile): BexoProfile {
  return {
    created_at: p.created_at,
    days_alive: p.days_alive,
    bond_level: p.bond_level,
    level: p.level,
    level_xp: p.level_xp,
    level_xp_required: p.level_xp_required,
    conversation_count: p.conversation_count,
    active_days: p.active_days,
    last_seen_at: p.last_seen_at,
    milestone_data: [...p.milestone_data],
    mood: p.mood,
    hunger: p.hunger,
    energy: p.energy,
    growth_stage: p.growth_stage,
    last_nudge_at: p.last_nudge_at,
    activity_state: 'idle',
    activity_until: '',
    feed_cooldown_until: '',
    rest_cooldown_until: '',
    wake_pending: false,
    last_hunger_at: p.last_hunger_at,
    last_energy_at: p.last_energy_at,
    active_session_started_at: p.active_session_started_at,
    last_level_decay_at: p.last_level_decay_at,
    last_wellness_nudge_at: p.last_wellness_nudge_at,
  };
}
