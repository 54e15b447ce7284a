// The pull and push of the pet's state, and the usage report of the AI services.
import { languageOf } from '../../types/language';
import { petNameOf } from '../../types/names';
import { DEFAULT_VOICE_PROFILE, isVoiceProfile } from '../../types/voices';
import type { AppConfig, BexoProfile, ChatMessage, WindowSettings } from '../../types/records';
import { type CloudPreferences, CloudCodeError, ensureCloudSession } from './account';
import { isRecord } from '../../types/guards';
import { clamp, isFiniteNumber } from '../../types/numbers';
import { cloudRequest, httpStatusOf, replyData } from './cloudRequest';
import { isCloudConfigured } from './cloudSettings';
import { KEYS, readKey, writeKey } from './cloudStorage';
import { LABEL_CHARS, NAME_CHARS, counter, positiveWhole, textIn, wholeIn } from './replyFields';
import type { CloudSession } from './sessionStore';
import { removeSession } from './sessionStore';

export interface PulledState {
  config: Partial<AppConfig>;
  settings: Partial<WindowSettings>;
  profile: Partial<BexoProfile>;
}


// What the pulled window settings are held to: a position a 32-bit number, scale and opacity the
// ranges a restored backup takes.
const PULLED_WINDOW: ReadonlyArray<{ key: 'position_x' | 'position_y' | 'scale' | 'opacity'; min: number; max: number; whole: boolean }> = [
  { key: 'position_x', min: -2_147_483_648, max: 2_147_483_647, whole: true },
  { key: 'position_y', min: -2_147_483_648, max: 2_147_483_647, whole: true },
  { key: 'scale', min: 0.4, max: 2.2, whole: false },
  { key: 'opacity', min: 0.35, max: 1, whole: false },
];
const DEVICE_ID_CHARS = 240;
const MOOD_CHARS = 32;

// Runs a call with the session; after a 401 the session is removed and the call is made once
// more with a fresh one.
async function withSessionRetry<T>(preferences: CloudPreferences | null, call: (s: CloudSession) => Promise<T>): Promise<T> {
  const session = await ensureCloudSession(preferences);
  try {
    return await call(session);
  } catch (error) {
    if (httpStatusOf(error) !== 401) throw error;
    await removeSession();
    return call(await ensureCloudSession(preferences));
  }
}

function isAuthRequired(error: unknown): boolean {
  return error instanceof CloudCodeError && error.message === 'cloud_auth_required';
}

export function mapPulledState(data: Record<string, unknown>): PulledState | null {
  const user = isRecord(data.user) ? data.user : null;
  const pet = isRecord(data.pet) ? data.pet : null;
  const settings = isRecord(data.settings) ? data.settings : null;
  const progress = isRecord(data.progress) ? data.progress : null;
  if (!user && !pet && !settings && !progress) return null;
  const config: Partial<AppConfig> = {};
  const window: Partial<WindowSettings> = {};
  const profile: Partial<BexoProfile> = {};
  if (user) {
    if (typeof user.preferred_language === 'string') config.language = languageOf(user.preferred_language);
    const name = textIn(user.user_alias, NAME_CHARS) ?? textIn(user.name, NAME_CHARS);
    if (name) config.user_name = name;
  }
  if (pet) {
    const petName = textIn(pet.custom_pet_name, NAME_CHARS);
    if (petName) config.poddo_name = petName;
    if (typeof pet.voice_type === 'string') {
      const v = pet.voice_type.trim().toLowerCase();
      config.voice_profile = isVoiceProfile(v) ? v : DEFAULT_VOICE_PROFILE;
    }
    if (typeof pet.personality_type === 'string') {
      const p = pet.personality_type.trim().toLowerCase();
      config.personality_style = p === 'work' || p === 'heart' ? p : 'balance';
    }
  }
  if (settings) {
    // A text (blank as none) or null; another kind leaves the device as it is.
    const device = (v: unknown) => (v === null || typeof v === 'string' ? { id: textIn(v, DEVICE_ID_CHARS) } : null);
    const input = device(settings.input_device_id);
    const output = device(settings.output_device_id);
    if (input) config.mic_input_device_id = input.id;
    if (output) config.speaker_output_device_id = output.id;
    if (isFiniteNumber(settings.volume)) config.output_volume = clamp(settings.volume / 100, 0, 1);
    if (typeof settings.auto_start === 'boolean') config.auto_start = settings.auto_start;
    if (typeof settings.always_on_top === 'boolean') window.always_on_top = settings.always_on_top;
    for (const { key, min, max, whole } of PULLED_WINDOW) {
      const value = settings[key];
      if (isFiniteNumber(value)) window[key] = clamp(whole ? Math.round(value) : value, min, max);
    }
  }
  if (progress) {
    const set = (field: 'conversation_count' | 'active_days' | 'level' | 'level_xp' | 'bond_level' | 'hunger' | 'energy', value: number | null) => {
      if (value !== null) profile[field] = value;
    };
    set('conversation_count', counter(progress.total_conversations, 0));
    set('active_days', counter(progress.active_days, 1));
    set('level', counter(progress.level, 1));
    set('level_xp', counter(progress.level_xp, 0));
    set('bond_level', wholeIn(progress.bond_points, 0, 100));
    set('hunger', wholeIn(progress.hunger, 0, 100));
    set('energy', wholeIn(progress.energy, 0, 100));
    const mood = textIn(progress.mood, MOOD_CHARS);
    if (mood) profile.mood = mood;
    const seen = textIn(progress.last_seen_at, LABEL_CHARS);
    if (seen && Number.isFinite(Date.parse(seen))) profile.last_seen_at = seen;
  }
  return { config, settings: window, profile };
}

export async function pullCloudState(preferences: CloudPreferences | null): Promise<PulledState | null> {
  if (!isCloudConfigured()) return null;
  try {
    const reply = await withSessionRetry(preferences, (s) => cloudRequest(`/v1/state/${s.userId}`, {}, s));
    const data = replyData(reply);
    return data ? mapPulledState(data) : null;
  } catch (error) {
    if (!isAuthRequired(error)) console.warn('Cloud restore skipped', error);
    return null;
  }
}

// The last pushed message id belongs to the account it was pushed to ("{userId}:{id}").
export function lastPushedId(userId: number): number {
  const raw = readKey(KEYS.lastMessageId) ?? '';
  const [owner, id] = raw.split(':');
  if (Number(owner) !== userId) return 0;
  const n = Number(id);
  return Number.isFinite(n) && n > 0 ? Math.trunc(n) : 0;
}

function storeLastPushedId(userId: number, id: number): void {
  writeKey(KEYS.lastMessageId, `${userId}:${id}`);
}

export interface PushInput {
  config: AppConfig;
  settings: WindowSettings;
  profile: BexoProfile;
  messages: ChatMessage[];
}

function settingsBody(config: AppConfig, settings: WindowSettings) {
  const volume = isFiniteNumber(config.output_volume) ? config.output_volume : 1;
  return {
    always_on_top: settings.always_on_top,
    position_x: Math.round(settings.position_x),
    position_y: Math.round(settings.position_y),
    scale: settings.scale,
    opacity: settings.opacity,
    mic_enabled: true,
    tts_enabled: !config.muted,
    auto_start: Boolean(config.auto_start),
    theme: 'neon',
    mute_mode: config.muted,
    input_device_id: config.mic_input_device_id,
    output_device_id: config.speaker_output_device_id,
    volume: clamp(Math.round(volume * 100), 0, 100),
  };
}

function profileNumbers(profile: BexoProfile) {
  const n = (v: unknown, fallback: number) => (isFiniteNumber(v) ? v : fallback);
  return {
    conversation_count: Math.max(0, Math.round(n(profile.conversation_count, 0))),
    active_days: Math.max(1, Math.round(n(profile.active_days, 1))),
    mood: profile.mood,
    hunger: clamp(Math.round(n(profile.hunger, 15)), 0, 100),
    energy: clamp(Math.round(n(profile.energy, 90)), 0, 100),
    level: Math.max(1, Math.round(n(profile.level, 1))),
    level_xp: Math.max(0, Math.round(n(profile.level_xp, 0))),
    bond_points: clamp(Math.round(n(profile.bond_level, 0)), 0, 100),
  };
}

async function pushStateCall(input: PushInput, session: CloudSession): Promise<number | null> {
  const { config, settings, profile } = input;
  const numbers = profileNumbers(profile);
  const milestones = Array.isArray(profile.milestone_data) ? profile.milestone_data : [];
  const seen = typeof profile.last_seen_at === 'string' ? profile.last_seen_at.trim() : '';
  const body = {
    config: { language: config.language, user_name: config.user_name ?? null },
    companion: {
      custom_pet_name: config.poddo_name,
      voice_type: config.voice_profile,
      personality_type: config.personality_style,
      avatar_theme: 'neon',
    },
    settings: settingsBody(config, settings),
    profile: {
      ...numbers,
      ...(typeof profile.created_at === 'string' ? { created_at: profile.created_at } : {}),
      ...(milestones.length > 0 ? { milestone_data: { milestones } } : {}),
      ...(seen ? { last_seen_at: seen } : {}),
    },
  };
  const reply = await cloudRequest('/v1/state/sync', { method: 'POST', body }, session);
  if (reply.ok !== true) throw new Error('cloud_state_sync_not_ok');
  const petId = positiveWhole(isRecord(reply.data) ? reply.data.pet_id : null);
  if (petId === null) console.warn('Cloud sync: state sync returned invalid pet id');
  return petId;
}

async function pushLegacy(input: PushInput, session: CloudSession): Promise<number | null> {
  const { config, settings, profile } = input;
  const pet = await cloudRequest('/v1/pets/upsert', {
    method: 'POST',
    body: {
      user_id: session.userId,
      custom_pet_name: config.poddo_name,
      voice_type: config.voice_profile,
      personality_type: config.personality_style,
      avatar_theme: 'neon',
    },
  }, session);
  const petId = positiveWhole(isRecord(pet.data) ? pet.data.id : null);
  if (petId === null) console.warn('Cloud sync: pet upsert returned invalid pet id');
  await cloudRequest('/v1/settings/upsert', { method: 'POST', body: { user_id: session.userId, ...settingsBody(config, settings) } }, session);
  if (petId !== null) {
    const numbers = profileNumbers(profile);
    const seen = typeof profile.last_seen_at === 'string' ? profile.last_seen_at.trim() : '';
    const body: Record<string, unknown> = {
      pet_id: petId,
      total_conversations: numbers.conversation_count,
      active_days: numbers.active_days,
      mood: numbers.mood,
      hunger: numbers.hunger,
      energy: numbers.energy,
      level: numbers.level,
      level_xp: numbers.level_xp,
      bond_points: numbers.bond_points,
      milestone_data: {
        avatar_seed: typeof profile.created_at === 'string' ? profile.created_at : null,
        milestones: Array.isArray(profile.milestone_data) ? profile.milestone_data : [],
      },
      ...(seen ? { last_seen_at: seen } : {}),
    };
    try {
      await cloudRequest('/v1/pet-progress/upsert', { method: 'POST', body }, session);
    } catch (error) {
      if (httpStatusOf(error) !== 400 || !('last_seen_at' in body)) throw error;
      delete body.last_seen_at;
      await cloudRequest('/v1/pet-progress/upsert', { method: 'POST', body }, session);
    }
  }
  return petId;
}

// The turns the core has stored, in the core's order; the page's own turns are not synced.
function storedTurns(messages: ChatMessage[]): ChatMessage[] {
  return messages.filter((m) => m.local !== true && Number.isSafeInteger(m.id) && m.id > 0).sort((a, b) => a.id - b.id);
}

async function pushMessages(input: PushInput, session: CloudSession, petId: number | null): Promise<void> {
  const stored = storedTurns(input.messages);
  const newest = stored.length > 0 ? stored[stored.length - 1].id : 0;
  // A last id above the newest stored one cannot be the core's (an older page kept its clock
  // there): unreadable, so the account starts from its beginning.
  const kept = lastPushedId(session.userId);
  const last = kept > newest ? 0 : kept;
  const fresh = stored.filter((m) => m.id > last);
  if (fresh.length === 0) return;
  for (const message of fresh.filter((m) => m.role === 'user').slice(-4)) {
    await cloudRequest('/v1/memories', {
      method: 'POST',
      body: { user_id: session.userId, pet_id: petId, type: 'conversation', content: Array.from(message.content).slice(0, 1000).join(''), importance_score: 0.5 },
    }, session);
  }
  const petName = petNameOf(input.config);
  const userName = (input.config.user_name ?? '').trim() || 'User';
  const summary = Array.from(
    fresh
      .slice(-8)
      .map((m) => `${m.role === 'user' ? userName : petName}: ${m.content}`)
      .join('\n'),
  )
    .slice(0, 3000)
    .join('');
  if (summary !== '') {
    await cloudRequest('/v1/conversation-summaries', {
      method: 'POST',
      body: { user_id: session.userId, pet_id: petId, summary, key_facts: [], emotional_summary: input.profile.mood },
    }, session);
  }
  storeLastPushedId(session.userId, fresh[fresh.length - 1].id);
}

export async function pushCloudState(input: PushInput): Promise<void> {
  if (!isCloudConfigured()) return;
  try {
    await withSessionRetry(input.config, async (session) => {
      let petId: number | null;
      try {
        petId = await pushStateCall(input, session);
      } catch (error) {
        if (httpStatusOf(error) === 401) throw error;
        console.warn('Cloud sync: state sync failed, fallback to legacy sync', error);
        petId = await pushLegacy(input, session);
      }
      await pushMessages(input, session, petId);
    });
  } catch (error) {
    if (!isAuthRequired(error)) console.warn('Cloud sync push skipped', error);
  }
}

export async function trackAiUsage(
  preferences: CloudPreferences | null,
  usage: { openai_input_tokens?: number; openai_output_tokens?: number; tts_chars?: number },
): Promise<void> {
  if (!isCloudConfigured()) return;
  const count = (v: unknown) => (isFiniteNumber(v) ? Math.max(0, Math.round(v)) : 0);
  const body = { openai_input_tokens: count(usage.openai_input_tokens), openai_output_tokens: count(usage.openai_output_tokens), tts_chars: count(usage.tts_chars) };
  if (body.openai_input_tokens === 0 && body.openai_output_tokens === 0 && body.tts_chars === 0) return;
  try {
    const session = await ensureCloudSession(preferences);
    try {
      await cloudRequest('/v1/ai-usage/track', { method: 'POST', body: { user_id: session.userId, ...body } }, session);
    } catch (error) {
      if (httpStatusOf(error) === 401) await removeSession();
      throw error;
    }
  } catch (error) {
    if (!isAuthRequired(error)) console.warn('Cloud AI usage track skipped', error);
  }
}
