// The chat reply without a language model: a fixed keyword table, the feeling story and its consent.
import { ATTACHMENT_LABEL, attachmentKindWord } from '../types/attachments';
import { classifyEmotionText } from '../types/emotions';
import { fill, languageOf, t } from '../types/language';
import type { ChatAttachmentInput, ChatMessage, ChatReplyPayload } from '../types/records';
import { isoAt } from './clock';
import { withState } from './commands';
import { containsAny, recordHabits, topTopics } from './habits';
import { addBond, addExperience } from './levels';
import {
  Lang,
  LinePair,
  addMessages,
  applyLanguageOverride,
  makeMessage,
} from './messages';
import { petNameOf, userNameOf } from '../types/names';
import { clamp, isFiniteNumber } from '../types/numbers';
import { normalizeBond } from './normalise';
import {
  ATTACHMENT_INTRO,
  COMMUNICATION_PREFIX,
  DANCE_WORDS,
  DEPLETED_ANSWER,
  EATEN_ANSWERS,
  EATEN_WORDS,
  FALLBACK_ANSWER,
  FEELINGS,
  FEELING_ANSWERS,
  LATER_WORD_RULES,
  PERSONALITY_OPENERS,
  QUESTION_ANSWER,
  SING_WORDS,
  SOOTHING_ANSWERS,
  SOOTHING_CALM_WORDS,
  SOOTHING_HAPPY_WORDS,
  SOOTHING_HINTS,
  STARVING_ANSWER,
  STORY_CONSENT_WORDS,
  STORY_CONTEXT,
  STORY_ENERGY,
  STORY_FEELINGS,
  STORY_LINES,
  STORY_OFFER_PHRASES,
  STORY_REFUSAL_WORDS,
  STORY_REFUSED,
  TOPIC_TAILS,
  WORD_RULES,
} from './chatLines';
import { BrowserEngineState, toBexoProfile } from './state';

const BOND_BONUS_EMOTIONS = ['happy', 'playful', 'proud', 'focused'];

export function formatAttachmentSize(size: unknown): string {
  if (!isFiniteNumber(size) || size <= 0) return '0 B';
  if (size < 1024) return `${Math.round(size)} B`;
  if (size < 1_048_576) return `${(size / 1024).toFixed(1)} KB`;
  return `${(size / 1_048_576).toFixed(1)} MB`;
}

export function attachmentLabel(attachments: ChatAttachmentInput[], lang: Lang): string {
  const items = attachments.map((a) => {
    return `${attachmentKindWord(a.kind, lang)}:${a.name} (${formatAttachmentSize(a.size_bytes)})`;
  });
  return t(ATTACHMENT_LABEL, lang) + items.join(', ');
}

function stylePrefix(state: BrowserEngineState, lang: Lang): string {
  const { config, profile: p } = state;
  const communication = t(COMMUNICATION_PREFIX[config.communication_style] ?? COMMUNICATION_PREFIX.casual, lang);
  const openers = PERSONALITY_OPENERS[config.personality_style] ?? PERSONALITY_OPENERS.balance;
  const index = Math.abs(p.conversation_count + p.bond_level + p.hunger + p.energy) % 3;
  return communication + t(openers[index], lang);
}

function soothingHint(state: BrowserEngineState): LinePair {
  const p = state.profile;
  if (p.hunger <= 14) return SOOTHING_HINTS.hungry;
  if (p.energy <= 24) return SOOTHING_HINTS.tired;
  return SOOTHING_HINTS.fine;
}

// The answer of the first matching rule, without the style prefix.
function ruleAnswer(state: BrowserEngineState, text: string, lang: Lang): string {
  const lowered = text.toLowerCase();
  const user = userNameOf(state.config);
  const p = state.profile;
  const say = (line: LinePair, extra: Record<string, string | number> = {}) =>
    fill(t(line, lang), { user, ...extra });

  if (containsAny(lowered, SOOTHING_HAPPY_WORDS)) {
    return say(SOOTHING_ANSWERS.happy, { hint: t(soothingHint(state), lang) });
  }
  if (containsAny(lowered, SOOTHING_CALM_WORDS)) {
    return say(SOOTHING_ANSWERS.calm, { hint: t(soothingHint(state), lang) });
  }
  const feeling = FEELINGS.find((f) => containsAny(lowered, f.words));
  if (feeling) return say(FEELING_ANSWERS[feeling.feeling]);
  const early = WORD_RULES.find((r) => containsAny(lowered, r.words));
  if (early) return say(early.answer);
  if (containsAny(lowered, EATEN_WORDS)) {
    return say(p.hunger <= 25 ? EATEN_ANSWERS.hungry : EATEN_ANSWERS.fed, { hunger: p.hunger });
  }
  const later = LATER_WORD_RULES.find((r) => containsAny(lowered, r.words));
  if (later) return say(later.answer);
  if (text.trim().endsWith('?')) return say(QUESTION_ANSWER);
  const [top] = topTopics(state.habit_scores, 1);
  const tail = top !== undefined && Object.prototype.hasOwnProperty.call(TOPIC_TAILS, top) ? t(TOPIC_TAILS[top], lang) : '';
  return say(FALLBACK_ANSWER, { tail });
}

export function localReply(state: BrowserEngineState, text: string): string {
  const lang = languageOf(state.config);
  return stylePrefix(state, lang) + ruleAnswer(state, text, lang);
}

export function feelingStory(state: BrowserEngineState, nowMs: number): { text: string; mood: string } {
  const lang = languageOf(state.config);
  const p = state.profile;
  const feeling = STORY_FEELINGS.find((f) => f.mood === p.mood) ?? STORY_FEELINGS.find((f) => f.mood === 'calm')!;
  const chats = p.conversation_count;
  const variant = Math.abs(Math.floor(nowMs / 1000) + chats) % 3;
  let text = fill(t(STORY_LINES[variant], lang), {
    user: userNameOf(state.config),
    feeling: t(feeling.label, lang),
    days: Math.max(1, p.days_alive),
    chats,
    bond: Math.min(100, normalizeBond(p.bond_level)),
    energy: t(p.energy <= 35 ? STORY_ENERGY.low : STORY_ENERGY.good, lang),
  });
  const about = state.config.user_about;
  if (about) {
    const words = about.trim().split(/\s+/).slice(0, 10).join(' ');
    text += fill(t(STORY_CONTEXT, lang), { words });
  }
  return { text, mood: feeling.mood };
}

function latestAssistant(messages: ChatMessage[]): ChatMessage | undefined {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    if (messages[i].role === 'assistant') return messages[i];
  }
  return undefined;
}

// After the story offer: the story, a polite refusal, or null when the answer is neither.
function storyAnswer(state: BrowserEngineState, text: string, nowMs: number): { text: string; mood: string } | null {
  const offer = latestAssistant(state.recent_messages);
  if (!offer || !containsAny(offer.content.toLowerCase(), STORY_OFFER_PHRASES)) return null;
  const lowered = text.toLowerCase();
  if (containsAny(lowered, STORY_REFUSAL_WORDS)) {
    const lang = languageOf(state.config);
    return {
      text: fill(t(STORY_REFUSED, lang), { user: userNameOf(state.config), pet: petNameOf(state.config) }),
      mood: 'calm',
    };
  }
  if (containsAny(lowered, STORY_CONSENT_WORDS)) return feelingStory(state, nowMs);
  return null;
}

// The emotion of a local reply: performance words, soothing, attachments, the user's feeling, the text.
function replyEmotion(text: string, reply: string, hasAttachments: boolean): string {
  const lowered = text.toLowerCase();
  if (containsAny(lowered, DANCE_WORDS)) return 'playful';
  if (containsAny(lowered, SING_WORDS)) return 'speaking';
  if (containsAny(lowered, SOOTHING_HAPPY_WORDS)) return 'happy';
  if (containsAny(lowered, SOOTHING_CALM_WORDS)) return 'calm';
  if (hasAttachments) return 'curious';
  const feeling = FEELINGS.find((f) => containsAny(lowered, f.words));
  if (feeling) return feeling.emotion;
  return classifyEmotionText(reply);
}

export function sendChatMessage(
  message: string,
  attachments: ChatAttachmentInput[] = [],
  languageOverride?: string | null,
): ChatReplyPayload {
  return withState((state, nowMs) => {
    applyLanguageOverride(state, languageOverride);
    const lang = languageOf(state.config);
    const p = state.profile;
    const text = typeof message === 'string' ? message : '';
    const list = Array.isArray(attachments) ? attachments : [];
    const hasAttachments = list.length > 0;

    let userContent = text;
    if (hasAttachments) {
      const label = attachmentLabel(list, lang);
      userContent = text.trim() === '' ? label : `${text}\n${label}`;
    }
    const userMessage = makeMessage(nowMs, 'user', userContent, 'idle', nowMs);
    recordHabits(state.habit_scores, text);

    const user = userNameOf(state.config);
    const exhausted: [LinePair, string] | null =
      p.energy <= 6 ? [DEPLETED_ANSWER, 'sleepy'] : p.hunger <= 3 ? [STARVING_ANSWER, 'worried'] : null;
    if (exhausted) {
      const [line, mood] = exhausted;
      const content = fill(t(line, lang), { user, hunger: p.hunger, pet: petNameOf(state.config) });
      const reply = makeMessage(nowMs + 1, 'assistant', content, mood, nowMs);
      addMessages(state, userMessage, reply);
      p.mood = mood;
      p.last_seen_at = isoAt(nowMs);
      return { reply: { ...reply }, profile: toBexoProfile(p), remembered: false };
    }

    const story = storyAnswer(state, text, nowMs);
    let content = story ? story.text : localReply(state, text);
    if (hasAttachments) content = fill(t(ATTACHMENT_INTRO, lang), { n: list.length, reply: content });
    const emotion = story ? story.mood : replyEmotion(text, content, hasAttachments);

    const reply = makeMessage(nowMs + 1, 'assistant', content, emotion, nowMs);
    addMessages(state, userMessage, reply);

    const needsLow = p.hunger <= 25 || p.energy <= 24;
    p.conversation_count += 1;
    const bonus = BOND_BONUS_EMOTIONS.includes(emotion) ? 1 : 0;
    let bondChange = Math.max(0, 1 - (needsLow ? 1 : 0)) + bonus;
    if (p.conversation_count % 20 === 0) bondChange += 1;
    if (emotion === 'angry') bondChange -= 2;
    if (emotion === 'sad' || emotion === 'worried') bondChange -= 1;
    addBond(p, clamp(bondChange, -4, 4));
    addExperience(p, Math.max(1, 2 - (needsLow ? 1 : 0)) + bonus);

    p.last_seen_at = isoAt(nowMs);
    p.hunger = Math.max(0, p.hunger - 1);
    p.energy = Math.max(0, p.energy - 1);
    p.last_level_decay_at = isoAt(nowMs);
    p.mood = emotion;
    return { reply: { ...reply }, profile: toBexoProfile(p), remembered: false };
  });
}
