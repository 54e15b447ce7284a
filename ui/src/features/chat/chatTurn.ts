// One chat turn: the busy pet's local reply, the refusals (chat off, offline), the call to the
// core, the reply with its performance request, and the failure answer.
import * as bridge from '../../bridge/core';
import type { ControllerApi, SendOptions } from '../../controller/contracts';
import { ATTACHMENT_LABEL, attachmentKindWord } from '../../types/attachments';
import { normalizeUiEmotion } from '../../types/emotions';
import { t } from '../../types/language';
import { flagNotice, notice } from '../../types/notices';
import type { BexoProfile, ChatAttachmentInput, ChatMessage } from '../../types/records';
import type { BusyActivity } from './busyLines';
import { BUSY_ACTIVITIES, idleTracker, pickBusyLine, stepBusyTracker, type BusyTracker, type LineMemory } from './busyReply';
import { errorText, FAILURE, failureAnswer } from './failureAnswers';
import { keepPendingTurn, newestStoredId } from './pendingTurn';
import { readStoredUserTurnId, withStoredId } from './storedTurn';
import { detectPerformanceIntent, estimateTokens, isComputerOrToolRequest, isPerformanceOffer, isShortAgreement } from './performanceIntent';

export function attachmentLabel(language: string, attachments: ChatAttachmentInput[]): string {
  const parts = attachments.map((a) => `${attachmentKindWord(a.kind, language)}:${a.name}`);
  return `${t(ATTACHMENT_LABEL, language)}${parts.join(', ')}`;
}

function assistantTurn(content: string, emotion: string, now: number): ChatMessage {
  return { id: now + 1, role: 'assistant', content, emotion, created_at: new Date(now).toISOString(), local: true };
}

// The busy pet's memory between turns.
export interface ChatFlowState {
  tracker: BusyTracker;
  lines: LineMemory;
  random: () => number;
}

export const chatFlowState: ChatFlowState = { tracker: idleTracker(), lines: new Set(), random: Math.random };

function answerBusy(api: ControllerApi, flow: ChatFlowState, activity: BusyActivity, text: string, userTurn: ChatMessage, options: SendOptions, now: number): void {
  const s = api.state();
  const language = s.config.language;
  const userName = s.config.user_name?.trim() || t({ id: 'teman', en: 'friend' }, language);
  api.markInteraction();
  api.stopPerformance();
  const o = stepBusyTracker(flow.tracker, { activity, activityUntil: s.profile?.activity_until, text, language, userName, now, random: flow.random });
  flow.tracker = o.tracker;
  if (o.penalty !== null) {
    bridge
      .applyCompanionReactionPenalty({ bondDelta: o.penalty, moodOverride: 'angry' })
      .then((profile) => api.setProfile(profile))
      .catch((error) => console.error('Failed to apply grumpy bond penalty', error));
  }
  const line = pickBusyLine(flow.lines, { activity, tone: o.tone, language, userName, eta: o.eta, now, random: flow.random });
  api.appendMessages([userTurn, assistantTurn(line, o.emotion, now)]);
  api.setInput('');
  api.setAttachments([]);
  if (options.showReplyBubble) api.showBubble(line, o.tone === 'grumpy' ? 6_400 : 5_400);
  api.setEmotion(o.emotion);
  api.playSound('receive');
  api.speak(line, o.emotion);
  api.track('busy_interruption_reply', {
    activity_state: activity,
    tone: o.tone,
    soothe_power: o.soothe,
    repeated_count: o.tracker.count,
    grumpy_lock_sec: o.lockSeconds,
  });
}

// The performance a reply should start: the user's own request, or the offer the user agreed to.
function performanceRequest(t: string, lastAssistant: ChatMessage | undefined): { kind: string | null; own: boolean } {
  const own = isComputerOrToolRequest(t) ? null : detectPerformanceIntent(t);
  if (own) return { kind: own, own: true };
  if (isShortAgreement(t) && lastAssistant && isPerformanceOffer(lastAssistant.content)) {
    return { kind: detectPerformanceIntent(lastAssistant.content), own: false };
  }
  return { kind: null, own: false };
}

// The core's reply to a turn as the pet gives it: appended to the thread, with its performance,
// emotion, sound, bubble and voice.
export function takeReply(
  api: ControllerApi,
  reply: ChatMessage,
  profile: BexoProfile | null,
  typed: string,
  lastAssistant: ChatMessage | undefined,
  options: SendOptions,
): void {
  const emotion = normalizeUiEmotion(reply.emotion);
  const request = performanceRequest(typed, lastAssistant);
  // The user's own request is answered with the performance's start line.
  const startLine = request.kind && request.own ? api.performanceLine('start', request.kind, Date.now()) : '';
  const shown = startLine || reply.content;
  api.appendMessages([{ ...reply, content: shown, emotion }], { cut: false });
  if (profile) api.setProfile(profile);
  if (request.kind) {
    api.setEmotion('excited');
    api.playSound('receive');
    api.showBubble(shown, 4_600);
    api.startPerformance(request.kind);
  } else {
    api.setEmotion(emotion);
    api.playSound('receive');
    if (options.showReplyBubble) api.showBubble(reply.content, 5_600);
    api.speak(reply.content, emotion);
  }
  api.setAttachments([]);
  api.track('chat_reply_ok', { performance_intent: request.kind, emotion });
  api.reportAiUsage({ openai_input_tokens: estimateTokens(typed), openai_output_tokens: estimateTokens(reply.content) });
}

// A failed turn (the bridge's time-out included) answered in the pet's words.
export function answerFailure(api: ControllerApi, error: unknown, options: SendOptions): void {
  const raw = errorText(error);
  console.error('Failed to send chat message', error);
  const answer = failureAnswer(raw, api.state().config.language);
  api.appendMessages([assistantTurn(answer, 'confused', Date.now())], { cut: false });
  if (options.showReplyBubble) api.showBubble(answer, 5_200);
  api.setEmotion('confused');
  api.playSound('error');
  api.track('chat_reply_error', { reason: Array.from(raw).slice(0, 180).join('') });
}

export async function sendChatTurn(
  api: ControllerApi,
  text: string,
  attachments: ChatAttachmentInput[],
  options: SendOptions,
  flow: ChatFlowState = chatFlowState,
): Promise<void> {
  const s = api.state();
  const typed = text.trim();
  if ((typed === '' && attachments.length === 0) || s.sending || s.onboarding) return;
  const prefs = s.config;
  const now = Date.now();
  const content = attachments.length > 0 ? (typed === '' ? '' : `${typed}\n`) + attachmentLabel(prefs.language, attachments) : typed;
  // Shown at once; it takes the core's id once the core has stored it.
  const userTurn: ChatMessage = { id: now, role: 'user', content, emotion: 'idle', created_at: new Date(now).toISOString(), local: true };
  // A reply to the pet's open chat challenge is answered locally.
  const challengeAnswer = attachments.length === 0 && typed !== '' ? api.answerChallenge(typed) : null;
  if (challengeAnswer) return challengeAnswer;

  const activity = s.profile?.activity_state || 'idle';
  if (activity === 'idle') flow.tracker = idleTracker();
  if (BUSY_ACTIVITIES.includes(activity)) {
    answerBusy(api, flow, activity as BusyActivity, typed, userTurn, options, now);
    return;
  }
  if (s.featureFlags?.openai_enabled === false) {
    const answer = flagNotice(prefs, s.featureFlags);
    api.appendMessages([assistantTurn(answer, 'confused', now)], { cut: false });
    api.showBubble(answer, 5_400);
    api.setEmotion('confused');
    api.playSound('error');
    api.track('chat_blocked_by_feature_flag', { openai_enabled: false });
    return;
  }
  if (!s.online) {
    const answer = t(FAILURE.offline, prefs);
    api.appendMessages([assistantTurn(answer, 'confused', now)], { cut: false });
    api.showBubble(options.showReplyBubble ? answer : notice(prefs, 'offline'), 5_200);
    api.setEmotion('confused');
    api.playSound('error');
    return;
  }

  api.markInteraction();
  api.stopPerformance();
  const lastAssistant = [...s.messages].reverse().find((m) => m.role === 'assistant');
  api.appendMessages([userTurn], { cut: false });
  api.setInput('');
  api.setSending(true);
  api.setEmotion('thinking');
  api.playSound('send');
  api.track('chat_send', { has_attachments: attachments.length > 0, attachment_count: attachments.length, language: prefs.language });
  keepPendingTurn({ text: typed, afterId: newestStoredId(s.messages), sentAt: now, showReplyBubble: options.showReplyBubble === true });
  try {
    const payload = await bridge.sendChatMessage(typed, attachments, prefs.language);
    takeReply(api, payload.reply, payload.profile, typed, lastAssistant, options);
    // Still sending: no push sees the list before the user's turn carries the stored id.
    const storedId = await readStoredUserTurnId(payload.reply.id);
    if (storedId !== null) api.setMessages(withStoredId(api.state().messages, userTurn, storedId));
  } catch (error) {
    answerFailure(api, error, options);
  } finally {
    keepPendingTurn(null);
    api.setSending(false);
  }
}
