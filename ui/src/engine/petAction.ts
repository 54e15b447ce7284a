// Feed, rest and play, with the hourly play limit.
import { fill, languageOf, t } from '../types/language';
import type { PetActionPayload } from '../types/records';
import { engineRandom, isoAt, parseTime } from './clock';
import { withState } from './commands';
import { addBond, addExperience } from './levels';
import {
  LinePair,
  addMessages,
  applyLanguageOverride,
  makeMessage,
  pickNonRepeating,
} from './messages';
import { userNameOf } from '../types/names';
import { normalizeBond } from './normalise';
import {
  FEED_LINES,
  REFUSED_PLAY_HUNGRY_LINES,
  REFUSED_PLAY_LINES,
  REFUSED_PLAY_LOW_ENERGY_LINES,
  REST_LINES,
  WAIT_UNIT,
  playLines,
} from './petLines';
import { toBexoProfile } from './state';
import { deriveMood, refreshEngineProfile } from './timeStep';

export const PLAY_WINDOW_MS = 3_600_000;
export const PLAYS_PER_WINDOW = 2;

const REFUSED_MOODS = ['calm', 'playful', 'curious', 'happy'];
const PLAY_MOODS = ['playful', 'excited', 'happy', 'curious', 'proud'];

function evenOdds(a: string, b: string): string {
  return engineRandom() < 0.5 ? a : b;
}

// Minutes until the play window ends, at least 1; an unusable start counts the whole hour.
export function playMinutesLeft(windowStart: string, nowMs: number): number {
  const start = parseTime(windowStart);
  const ends = start !== null && start > 0 ? start + PLAY_WINDOW_MS : nowMs + PLAY_WINDOW_MS;
  return Math.max(1, Math.ceil(Math.max(0, ends - nowMs) / 60_000));
}

export function performPetAction(action: string, languageOverride?: string | null): PetActionPayload {
  if (action !== 'feed' && action !== 'rest' && action !== 'play') {
    throw new Error(`unknown pet action: ${action}`);
  }
  return withState((state, nowMs) => {
    applyLanguageOverride(state, languageOverride);
    const p = state.profile;
    refreshEngineProfile(p, nowMs);

    const windowStart = parseTime(state.play_window_started_at);
    if (windowStart === null || windowStart > nowMs || nowMs - windowStart >= PLAY_WINDOW_MS) {
      state.play_window_started_at = isoAt(nowMs);
      state.play_window_count = 0;
    }

    let mood: string;
    let refused = false;
    if (action === 'feed') {
      const hungerBefore = p.hunger;
      p.hunger = Math.min(100, p.hunger + 42);
      p.energy = Math.min(100, p.energy + 20);
      if (hungerBefore <= 70) addBond(p, 1);
      addExperience(p, 3);
      mood = 'proud';
    } else if (action === 'rest') {
      const energyBefore = p.energy;
      p.energy = Math.min(100, p.energy + 52);
      p.hunger = Math.max(0, p.hunger - 6);
      if (energyBefore <= 75) addBond(p, 1);
      addExperience(p, 3);
      mood = 'calm';
    } else if (state.play_window_count >= PLAYS_PER_WINDOW) {
      refused = true;
      if (p.energy <= 25) mood = evenOdds('sleepy', 'calm');
      else if (p.hunger <= 20) mood = evenOdds('worried', 'calm');
      else mood = REFUSED_MOODS[Math.abs(nowMs + p.conversation_count) % 4];
    } else {
      state.play_window_count += 1;
      p.energy = Math.max(0, p.energy - 7);
      p.hunger = Math.max(0, p.hunger - 7);
      addBond(p, 1);
      addExperience(p, 1);
      mood = 'playful';
    }

    if (!refused) {
      p.mood = deriveMood(p);
      p.last_seen_at = isoAt(nowMs);
      p.last_level_decay_at = isoAt(nowMs);
    }

    const lang = languageOf(state.config);
    const seed = nowMs + p.conversation_count * 31 + p.days_alive * 17 + p.bond_level * 13;
    const values = {
      user: userNameOf(state.config),
      wait: `${playMinutesLeft(state.play_window_started_at, nowMs)} ${t(WAIT_UNIT, lang)}`,
      bond: normalizeBond(p.bond_level),
    };
    const lines = (pairs: LinePair[]) => pairs.map((pair) => fill(t(pair, lang), values));
    let line: string;
    if (refused) {
      const pairs = [
        ...REFUSED_PLAY_LINES,
        ...(p.energy <= 25 ? REFUSED_PLAY_LOW_ENERGY_LINES : []),
        ...(p.hunger <= 20 ? REFUSED_PLAY_HUNGRY_LINES : []),
      ];
      line = pickNonRepeating(lines(pairs), seed + 509, state.recent_messages);
    } else if (action === 'play') {
      line = pickNonRepeating(
        playLines(lang).map((t) => fill(t, values)),
        seed,
        state.recent_messages,
      );
      mood = PLAY_MOODS[Math.abs(seed) % PLAY_MOODS.length];
    } else if (action === 'feed') {
      line = pickNonRepeating(lines(FEED_LINES), seed + 41, state.recent_messages);
    } else {
      line = pickNonRepeating(lines(REST_LINES), seed + 73, state.recent_messages);
    }

    const event = makeMessage(nowMs, 'assistant', line, mood, nowMs);
    addMessages(state, event);
    return { action, event: { ...event }, profile: toBexoProfile(p) };
  });
}
