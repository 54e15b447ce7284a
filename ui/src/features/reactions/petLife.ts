// The pet's own timed life: idle lines, naps, long-online reminders, random moves and
// performances, and the line after a meal or a rest. Each handler runs on its controller timer
// and decides from the snapshot; the random source and the clock can be injected.
import { BUBBLE_DEFAULT_MS, type BubbleSource, type ControllerApi, type ControllerSnapshot } from '../../controller/contracts';
import { normalizeUiEmotion } from '../../types/emotions';
import { t } from '../../types/language';
import { userNameOf } from '../../types/names';
import type { ChatMessage } from '../../types/records';
import { makeTimeouts } from '../../types/timeouts';
import { LineMemory } from './chooser';
import {
  activityEndLine,
  chooseIdleLine,
  chooseLongOnlineLine,
  hoursOnline,
  idleEmotion,
  isPerformanceAction,
  moveDurationMs,
  MOVES,
  nextRandomActionWaitMs,
  pickRandomAction,
  randomActionCandidates,
  randomActionLine,
} from './lifeLines';
import type { RandomActionKind, RandomMoveKind } from './lines';
import type { Random } from './performance';

export interface LifeDeps {
  random: Random;
  now: () => number;
}

export const IDLE_LINE_CHANCE = 0.58;
export const NAP_CHANCE = 0.28;
export const RANDOM_ACTION_CHANCE = 0.36;
const NAP_AFTER_QUIET_MS = 240_000;
const NAP_GAP_MS = 180_000;
const RANDOM_AFTER_QUIET_MS = 85_000;
const REMINDER_EVERY_MS = 7_200_000;

const activityOf = (s: ControllerSnapshot) => s.profile?.activity_state || 'idle';

// Nothing else holds the pet: no panel, no mini-game, no message, no voice, no bubble, idle.
function quiet(s: ControllerSnapshot): boolean {
  return !s.panelOpen && !s.miniGameOpen && !s.sending && !s.listening && s.bubbleText === null && activityOf(s) === 'idle';
}

const assistantTurn = (id: number, content: string, emotion: string, now: number): ChatMessage => ({
  id,
  role: 'assistant',
  content,
  emotion,
  created_at: new Date(now).toISOString(),
  local: true,
});

export interface PetLife {
  idleLine(api: ControllerApi): void;
  nap(api: ControllerApi): void;
  longOnline(api: ControllerApi): void;
  randomAction(api: ControllerApi): void;
  // An interaction wakes a napping pet and ends a random move.
  onInteraction(api: ControllerApi): void;
  onActivityChange(api: ControllerApi, from: string, to: string): void;
  cancelMove(api: ControllerApi): void;
  // Every pending timer of the life cleared (unmount, unload).
  stop(api: ControllerApi): void;
  napping(): boolean;
}

interface Move {
  kind: RandomMoveKind;
  emotion: string;
}

export function makePetLife(deps: LifeDeps): PetLife {
  const { random, now } = deps;
  const int = (n: number) => Math.floor(random() * Math.max(1, n));
  const idleMemory = new LineMemory(8_000);
  const onlineMemory = new LineMemory(320);
  let lastIdleEmotion: string | null = null;
  let napUntil: number | null = null;
  let nextNapAt = 0;
  let onlineSince: number | null = null;
  let lastReminderAt: number | null = null;
  let nextRandomAt = 0;
  let lastAction: RandomActionKind | null = null;
  let lastActionLine: string | null = null;
  let move: Move | null = null;
  let moveTimers: number[] = [];

  const timeouts = makeTimeouts();
  const later = timeouts.later;
  const cancel = (id: number) => timeouts.cancel(id);
  // A notice set without the bubble's own hide timer, cleared after `ms` if still shown.
  const notice = (api: ControllerApi, text: string, ms: number, source: BubbleSource) => {
    api.setBubbleText(text, source);
    const shown = api.state().bubbleText;
    later(() => {
      if (api.state().bubbleText === shown) api.setBubbleText(null);
    }, ms);
  };

  const cancelMove = (api: ControllerApi) => {
    if (!move) return;
    moveTimers.forEach(cancel);
    moveTimers = [];
    move = null;
    api.setMoveKind(null);
    const s = api.state();
    if (s.activityLabel === 'performing' && s.performanceKind === null) api.setActivityLabel(null);
  };

  const wake = (api: ControllerApi) => {
    napUntil = null;
    api.setEmotion('happy');
    const s = api.state();
    notice(api, t({ id: `${s.petName} sudah bangun lagi. Hai, aku balik nih.`, en: `${s.petName} is awake again. Hey, I am back.` }, s.config), 3_000, 'answer');
  };

  const startMove = (api: ControllerApi, kind: RandomMoveKind, line: string, flamboyance: number, intensity: number) => {
    cancelMove(api);
    const p = moveDurationMs(kind, flamboyance, intensity, random);
    const pool = MOVES[kind].emotionPool;
    const emotion = pool[int(pool.length)];
    const me: Move = { kind, emotion };
    move = me;
    api.setMoveKind(kind);
    api.setActivityLabel('performing');
    api.setEmotion(emotion);
    api.showBubble(line, Math.max(BUBBLE_DEFAULT_MS, p - 300), 'randomAction');
    api.playSound('mood_shift');
    nextRandomAt = now() + nextRandomActionWaitMs(kind, intensity, random, p);
    moveTimers.push(
      later(() => {
        if (move !== me) return;
        api.setMoveKind(null);
        const s = api.state();
        if (s.emotion === emotion) api.setEmotion(normalizeUiEmotion(s.profile?.mood ?? 'idle'));
      }, p),
      later(() => {
        if (move !== me) return;
        move = null;
        moveTimers = [];
        const s = api.state();
        if (s.activityLabel === 'performing' && s.performanceKind === null) api.setActivityLabel(null);
      }, p + 500),
    );
  };

  return {
    idleLine(api) {
      const s = api.state();
      if (!quiet(s) || random() > IDLE_LINE_CHANCE) return;
      const t = now();
      const text = chooseIdleLine({ language: s.config.language, name: s.petName, user: userNameOf(s.config) }, idleMemory, random, t);
      const emotion = idleEmotion(lastIdleEmotion, random);
      lastIdleEmotion = emotion;
      api.showBubble(text, 5_200, 'idleLine');
      api.animateSpeaking(text, emotion);
    },

    nap(api) {
      const s = api.state();
      const nowMs = now();
      if (napUntil !== null && nowMs >= napUntil) {
        napUntil = null;
        api.setEmotion('happy');
        notice(api, t({ id: `${s.petName} bangun dari tidur singkat. Aku siap ngobrol lagi.`, en: `${s.petName} woke up from a tiny nap. I am ready to chat again.` }, s.config), 3_400, 'napNotice');
        api.markInteraction();
        return;
      }
      if (napUntil !== null) {
        if (!s.sending && !s.listening && s.emotion !== 'speaking') api.setEmotion('sleepy');
        return;
      }
      if (!quiet(s) || s.emotion === 'speaking' || s.alwaysOnMic || nowMs < nextNapAt || nowMs - s.lastInteractionAt < NAP_AFTER_QUIET_MS || random() > NAP_CHANCE) return;
      napUntil = nowMs + 70_000 + int(90_000);
      nextNapAt = napUntil + NAP_GAP_MS;
      api.setEmotion('sleepy');
      notice(api, t({ id: `${s.petName} ngantuk, tidur sebentar dulu...`, en: `${s.petName} feels sleepy, taking a short nap...` }, s.config), 3_400, 'napNotice');
    },

    longOnline(api) {
      const s = api.state();
      const t = now();
      if (!s.online) {
        onlineSince = null;
        lastReminderAt = null;
        return;
      }
      onlineSince ??= t;
      if (t - (lastReminderAt ?? onlineSince) < REMINDER_EVERY_MS) return;
      if (s.sending || s.listening || s.emotion === 'speaking' || s.performanceKind !== null || activityOf(s) !== 'idle') return;
      const hours = hoursOnline(onlineSince, t);
      const text = chooseLongOnlineLine({ language: s.config.language, user: userNameOf(s.config), companion: s.petName, hours }, onlineMemory, random, t);
      const emotion = random() < 0.55 ? 'calm' : 'focused';
      api.appendMessages([assistantTurn(t + int(999), text, emotion, t)]);
      api.setEmotion(emotion);
      api.showBubble(text, 6_400, 'remark');
      api.playSound('receive', 0.82);
      lastReminderAt = t;
      api.track('long_online_reminder_triggered', { hours_online: hours, language: s.config.language });
    },

    randomAction(api) {
      const s = api.state();
      const t = now();
      if (t < nextRandomAt || !quiet(s) || s.emotion === 'speaking' || s.alwaysOnMic || s.performanceKind !== null || s.moveKind !== null || move !== null) return;
      if (napUntil !== null || t - s.lastInteractionAt < RANDOM_AFTER_QUIET_MS || random() > RANDOM_ACTION_CHANCE) return;
      const { tier, performance } = s.evolution;
      const action = pickRandomAction(randomActionCandidates(tier, performance.actionVarietyBoost, performance.activityIntensity), lastAction, random);
      lastAction = action;
      const line = randomActionLine(action, s.config.language, s.petName, lastActionLine, random);
      lastActionLine = line;
      if (isPerformanceAction(action)) {
        api.showBubble(line, BUBBLE_DEFAULT_MS, 'randomAction');
        api.playSound('mood_shift');
        nextRandomAt = t + nextRandomActionWaitMs(action, performance.activityIntensity, random);
        api.startPerformance(action, 'own');
        return;
      }
      startMove(api, action as RandomMoveKind, line, performance.flamboyance, performance.activityIntensity);
    },

    onInteraction(api) {
      cancelMove(api);
      if (napUntil !== null) wake(api);
    },

    onActivityChange(api, from, to) {
      if (to !== 'idle') cancelMove(api);
      if (to !== 'idle' || (from !== 'feeding' && from !== 'resting')) return;
      const s = api.state();
      const t = now();
      const lastAssistant = [...s.messages].reverse().find((m) => m.role === 'assistant')?.content ?? null;
      const text = activityEndLine(
        {
          language: s.config.language,
          name: s.petName,
          activity: from,
          conversationCount: s.profile?.conversation_count ?? 0,
          bond: s.profile?.bond_level ?? 0,
          lastAssistant,
        },
        t,
      );
      const emotion = from === 'feeding' ? 'proud' : 'happy';
      api.appendMessages([assistantTurn(t, text, emotion, t)]);
      api.setEmotion(emotion);
      api.showBubble(text, BUBBLE_DEFAULT_MS, 'remark');
      api.playSound('receive', 0.78);
    },

    cancelMove,

    stop(api) {
      cancelMove(api);
      timeouts.clearAll();
    },

    napping: () => napUntil !== null,
  };
}

export const petLife = makePetLife({ random: () => Math.random(), now: () => Date.now() });
