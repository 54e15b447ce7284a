// The unprompted remark: needs first, then wellness, milestones, habits and the hour of the day.
import { fill, languageOf, t } from '../types/language';
import type { ProactiveEventPayload } from '../types/records';
import { engineRandom, isoAt, parseTime } from './clock';
import { withState } from './commands';
import { topTopics } from './habits';
import {
  Lang,
  LinePair,
  addMessages,
  applyLanguageOverride,
  makeMessage,
} from './messages';
import { petNameOf, userNameOf } from '../types/names';
import { normalizeBond } from './normalise';
import {
  BUSY_HOUR_LINES,
  CELEBRATION_LINES,
  DAYS_TOGETHER,
  DRAINED_LINE,
  FIRST_DAY,
  HOUR_LINES,
  HUNGRY_LINE,
  LOW_ENERGY_LINE,
  PECKISH_LINE,
  STORY_OFFER,
  TOPIC_LINES,
  WELLNESS_LINES,
} from './proactiveLines';
import { BrowserEngineState, EngineProfile, toBexoProfile } from './state';
import { refreshEngineProfile } from './timeStep';

const QUIET_AFTER_REMARK_MS = 2 * 60_000;
const WELLNESS_SESSION_MIN = 120;
const WELLNESS_GAP_MIN = 75;
const MILESTONES_DESC = [365, 100, 30, 7, 1];

interface Remark {
  mood: string;
  text: string;
  wellness?: boolean;
  flag?: string;
}

function minutesSince(text: string, nowMs: number): number | null {
  const at = parseTime(text);
  return at === null ? null : Math.floor((nowMs - at) / 60_000);
}

export function dueMilestone(p: EngineProfile): number | null {
  if (p.conversation_count <= 0) return null;
  const due = MILESTONES_DESC.find(
    (n) =>
      p.days_alive >= n &&
      p.milestone_data.includes(`alive_${n}d`) &&
      !p.milestone_data.includes(`celebrated_alive_${n}d`),
  );
  return due ?? null;
}

function celebration(state: BrowserEngineState, days: number, nowMs: number, name: string): string {
  const lang = languageOf(state.config);
  const p = state.profile;
  const variant = Math.abs(Math.floor(nowMs / 1000) + p.conversation_count) % 3;
  return fill(t(CELEBRATION_LINES[variant], lang), {
    name,
    pet: petNameOf(state.config),
    bond: Math.min(100, normalizeBond(p.bond_level)),
    chats: p.conversation_count,
    days: days === 1 ? t(FIRST_DAY, lang) : fill(t(DAYS_TOGETHER, lang), { n: days }),
  });
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

function chooseRemark(state: BrowserEngineState, nowMs: number): Remark | null {
  const p = state.profile;
  const lang: Lang = languageOf(state.config);
  const name = userNameOf(state.config);
  const say = (line: LinePair, extra: Record<string, string | number> = {}) =>
    fill(t(line, lang), { name, ...extra });
  const local = new Date(nowMs);
  const hour = local.getHours();
  const minute = local.getMinutes();

  if (p.hunger <= 12) return { mood: 'worried', text: say(HUNGRY_LINE) };
  if (p.hunger <= 25 && hour % 4 === 0) return { mood: 'sad', text: say(PECKISH_LINE) };
  if (p.energy <= 12) return { mood: 'sleepy', text: say(DRAINED_LINE) };
  if (p.energy <= 24 && hour % 3 === 0) return { mood: 'calm', text: say(LOW_ENERGY_LINE) };

  const session =
    minutesSince(p.active_session_started_at, nowMs) ?? minutesSince(p.last_seen_at, nowMs) ?? 0;
  const sinceWellness = minutesSince(p.last_wellness_nudge_at, nowMs) ?? 76;
  if (session >= WELLNESS_SESSION_MIN && sinceWellness >= WELLNESS_GAP_MIN && minute % 5 <= 1) {
    const mood = engineRandom() < 0.5 ? 'calm' : 'focused';
    const line = WELLNESS_LINES[Math.min(2, Math.floor(engineRandom() * 3))];
    const clock = `${twoDigits(hour)}${t({ id: '.', en: ':' }, lang)}${twoDigits(minute)}`;
    return {
      mood,
      text: say(line, { hours: Math.max(2, Math.floor(session / 60)), clock }),
      wellness: true,
    };
  }

  const milestone = dueMilestone(p);
  if (milestone !== null) {
    return {
      mood: 'proud',
      text: celebration(state, milestone, nowMs, name),
      flag: `celebrated_alive_${milestone}d`,
    };
  }

  const top = topTopics(state.habit_scores, 2);
  const topic = TOPIC_LINES.find((t) => top.includes(t.topic) && hour % t.hourMod === t.hourIs);
  if (topic) return { mood: topic.mood, text: say(topic.line) };

  const busy = BUSY_HOUR_LINES.find((b) => b.hour === hour);
  if (busy) {
    return p.conversation_count >= busy.minChats ? { mood: busy.mood, text: say(busy.line) } : null;
  }
  if (hour === 11 && p.conversation_count >= STORY_OFFER.minChats) {
    return {
      mood: STORY_OFFER.mood,
      text: say(STORY_OFFER.line, { pet: petNameOf(state.config) }),
    };
  }
  const byHour = HOUR_LINES.find((h) => h.hour === hour);
  return byHour ? { mood: byHour.mood, text: say(byHour.line) } : null;
}

export function generateProactiveEvent(languageOverride?: string | null): ProactiveEventPayload {
  return withState((state, nowMs) => {
    applyLanguageOverride(state, languageOverride);
    const p = state.profile;
    refreshEngineProfile(p, nowMs);
    const quiet = { event: null, profile: toBexoProfile(p) };
    if (!state.config.onboarding_completed) return quiet;
    const sinceNudge = parseTime(p.last_nudge_at);
    if (sinceNudge !== null && nowMs - sinceNudge < QUIET_AFTER_REMARK_MS) return quiet;

    const remark = chooseRemark(state, nowMs);
    if (!remark) return quiet;
    const event = makeMessage(nowMs, 'assistant', remark.text, remark.mood, nowMs);
    addMessages(state, event);
    p.mood = remark.mood;
    p.last_nudge_at = isoAt(nowMs);
    if (remark.wellness) p.last_wellness_nudge_at = isoAt(nowMs);
    if (remark.flag && !p.milestone_data.includes(remark.flag)) p.milestone_data.push(remark.flag);
    return { event: { ...event }, profile: toBexoProfile(p) };
  });
}
