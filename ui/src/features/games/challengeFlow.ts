// The chat challenge the pet offers on its own: when one is offered, and the local answer to
// the user's reply (skip, right, wrong with a chance left, wrong for good).
import * as bridge from '../../bridge/core';
import type { ChallengePort, ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { languageOf, t } from '../../types/language';
import { userNameOf } from '../../types/names';
import type { ChatMessage } from '../../types/records';
import { generateChatChallenge, isChallengeSkip, judgeChallengeAnswer, normalizeAnswerText, type ChatChallenge } from './chatChallenge';

export interface ChallengeDeps {
  random: () => number;
  now: () => number;
}

export const CHALLENGE_CHANCE = 0.2;
const QUIET_BEFORE_MS = 100_000;
const REMEMBERED_KEYS = 1_200;

export type ChallengeOutcomeKind = 'skipped' | 'solved' | 'retry' | 'failed';

// What the pet answers, in the configured language.
export function challengeAnswerText(
  outcome: ChallengeOutcomeKind,
  c: ChatChallenge,
  names: { language: string; user: string; pet: string },
  attemptsLeft = c.attempts_left,
): string {
  const { language, user, pet } = names;
  switch (outcome) {
    case 'skipped':
      return t(
        {
          id: `Oke, ${user}, challenge ini kita lewati dulu ya. Nanti kalau mau, aku kasih yang baru lagi.`,
          en: `Okay, ${user}, we skip this challenge for now. Ping me when you want a new one.`,
        },
        language,
      );
    case 'solved':
      return t(
        {
          id: `Benar, ${user}! Otakmu lagi nyala. +${c.reward_energy} energi, +${c.reward_xp} XP, dan bonus ikatan terbuka.`,
          en: `Correct, ${user}! Nice brain spark. +${c.reward_energy} energy, +${c.reward_xp} XP, and bond boost unlocked.`,
        },
        language,
      );
    case 'retry':
      return t(
        {
          id: `Belum tepat, ${user}. ${c.hint} (Coba lagi: sisa ${attemptsLeft} kesempatan)`,
          en: `Not quite yet, ${user}. ${c.hint} (Try again: ${attemptsLeft} chance left)`,
        },
        language,
      );
    default:
      return t(
        {
          id: `Ups, bukan itu jawabannya. ${pet} jadi agak sedih. Hibur aku ya, nanti kita coba challenge random lainnya.`,
          en: `Oops, that was not it. ${pet} feels a little sad now. Cheer me up and we can try another random challenge soon.`,
        },
        language,
      );
  }
}

const activityOf = (s: ControllerSnapshot) => s.profile?.activity_state || 'idle';

export interface ChallengeFlow extends ChallengePort {
  spawn(api: ControllerApi): void;
  current(): ChatChallenge | null;
}

export function makeChallengeFlow(deps: ChallengeDeps): ChallengeFlow {
  const { random, now } = deps;
  const int = (n: number) => Math.floor(random() * n);
  const remembered = new Set<string>();
  let open: ChatChallenge | null = null;
  let nextAt = 0;

  const remember = (key: string) => {
    remembered.add(key);
    if (remembered.size > REMEMBERED_KEYS) remembered.delete(remembered.values().next().value as string);
  };

  const drop = (waitMs: number) => {
    if (!open) return;
    open = null;
    nextAt = now() + waitMs;
  };

  async function answerOpen(api: ControllerApi, c: ChatChallenge, t: string): Promise<void> {
    const s = api.state();
    const stamp = now();
    api.markInteraction();
    api.stopPerformance();
    const names = { language: s.config.language, user: userNameOf(s.config), pet: s.petName };
    let outcome: ChallengeOutcomeKind;
    if (isChallengeSkip(s.config.language, t)) {
      outcome = 'skipped';
      open = null;
      nextAt = stamp + 70_000;
    } else if (judgeChallengeAnswer(c, t)) {
      outcome = 'solved';
      open = null;
      nextAt = stamp + 120_000 + int(60_000);
    } else if (c.attempts_left - 1 > 0) {
      outcome = 'retry';
      open = { ...c, attempts_left: c.attempts_left - 1 };
    } else {
      outcome = 'failed';
      open = null;
      nextAt = stamp + 90_000;
    }
    const userTurn: ChatMessage = { id: stamp, role: 'user', content: t, emotion: 'idle', created_at: new Date(stamp).toISOString(), local: true };
    const emotion = outcome === 'skipped' ? 'calm' : outcome === 'solved' ? (random() < 0.65 ? 'excited' : 'happy') : outcome === 'retry' ? 'curious' : 'sad';
    const answer = challengeAnswerText(outcome, c, names, c.attempts_left - 1);
    api.setInput('');
    api.setAttachments([]);
    if (outcome === 'solved' || outcome === 'failed') {
      const success = outcome === 'solved';
      try {
        const outcomeRecord = success ? { success, energyGain: c.reward_energy, xpGain: c.reward_xp, bondGain: c.reward_bond } : { success };
        api.setProfile(await bridge.applyChallengeOutcome(outcomeRecord));
      } catch (error) {
        console.error(success ? 'Failed to persist challenge reward' : 'Failed to persist challenge fail state', error);
      }
    }
    api.appendMessages([userTurn, { id: stamp + 1, role: 'assistant', content: answer, emotion, created_at: new Date(stamp).toISOString(), local: true }]);
    api.setEmotion(emotion);
    api.showBubble(answer, outcome === 'solved' ? 6_800 : 6_200);
    api.playSound(emotion === 'sad' ? 'error' : 'receive');
    if (outcome === 'solved' && random() < 0.46) api.startPerformance(random() < 0.5 ? 'dance' : 'spin');
    else api.speak(answer, emotion);
    api.track('challenge_answered', { kind: c.kind, solved: outcome === 'solved', skipped: outcome === 'skipped' });
  }

  return {
    current: () => open,

    spawn(api) {
      const s = api.state();
      const t = now();
      if (open && t > open.expires_at) open = null;
      if (open || t < nextAt || s.miniGameOpen || s.panelOpen || s.sending || s.listening || s.bubbleText !== null) return;
      if (s.emotion === 'speaking' || s.performanceKind !== null || activityOf(s) !== 'idle' || t - s.lastInteractionAt < QUIET_BEFORE_MS) return;
      if (random() > CHALLENGE_CHANCE) return;
      const p = s.profile;
      const seed = t + (p?.conversation_count ?? 0) * 13 + (p?.days_alive ?? 1) * 17 + (p?.level ?? 1) * 19 + int(99_999);
      const language = languageOf(s.config.language);
      const challenge = generateChatChallenge({ language, companionName: s.petName, userName: userNameOf(s.config), seed, now: t, random });
      const key = ['challenge', language, challenge.kind, normalizeAnswerText(challenge.prompt)].join(':');
      if (remembered.has(key)) {
        nextAt = t + 45_000;
        return;
      }
      remember(key);
      open = challenge;
      nextAt = t + 180_000 + int(90_000);
      const turn: ChatMessage = { id: t + int(900), role: 'assistant', content: challenge.prompt, emotion: 'curious', created_at: new Date(t).toISOString(), local: true };
      api.appendMessages([turn]);
      api.setEmotion('curious');
      api.showBubble(challenge.prompt, 11_000, 'challengeOffer');
      api.animateSpeaking(challenge.prompt, 'curious', s.config.speech_rate);
      api.playSound('mood_shift', 0.74);
      api.track('random_challenge_spawned', { kind: challenge.kind, reward_energy: challenge.reward_energy, reward_xp: challenge.reward_xp });
    },

    answer(api, text) {
      const c = open;
      const t = text.trim();
      if (!c || t === '') return null;
      return answerOpen(api, c, t);
    },

    drop: (_api, waitMs) => drop(waitMs),

    onActivityChange(_api, _from, to) {
      if (to !== 'idle') drop(55_000);
    },
  };
}

export const challengeFlow = makeChallengeFlow({ random: () => Math.random(), now: () => Date.now() });
