// One chat turn through the core: the user's turn, the call, the reply or the failure answer.
import * as bridge from '../../bridge/core';
import type { ControllerApi, SendOptions } from '../../controller/contracts';
import { ATTACHMENT_LABEL, attachmentKindWord } from '../../types/attachments';
import { normalizeUiEmotion } from '../../types/emotions';
import { inLanguage } from '../../types/language';
import { flagNotice, notice } from '../../types/notices';
import type { ChatAttachmentInput, ChatMessage } from '../../types/records';

export function attachmentLabel(language: string, attachments: ChatAttachmentInput[]): string {
  const parts = attachments.map((a) => `${attachmentKindWord(a.kind, language)}:${a.name}`);
  return `${inLanguage(ATTACHMENT_LABEL, language)}${parts.join(', ')}`;
}

const FAILURE = {
  attachment: {
    id: 'Aku belum bisa memproses lampiran itu. Coba file lain atau ukuran yang lebih kecil.',
    en: 'I could not process that attachment yet. Try another file or a smaller size.',
  },
  permission: {
    id: 'Aksi ini butuh izin sistem dan izinnya belum diberikan. Buka System Settings > Privacy & Security, lalu izinkan Kivoro untuk Microphone / Speech Recognition / Automation.',
    en: 'This action needs system permission and it is not granted yet. Open System Settings > Privacy & Security, then allow Kivoro for Microphone / Speech Recognition / Automation.',
  },
  connection: {
    id: 'Maaf, koneksiku lagi tidak stabil. Coba lagi sebentar lagi ya.',
    en: 'Sorry, my connection is unstable right now. Please retry in a moment.',
  },
  offline: {
    id: 'Aku lagi offline, jadi belum bisa memproses chat AI. Cek internet kamu dulu ya.',
    en: 'I am offline right now, so I cannot process AI chat yet. Please check your internet first.',
  },
} as const;

const ATTACHMENT_WORDS = ['attachment', 'lampiran', 'size limit', 'too many'];
const PERMISSION_WORDS = ['permission', 'not authorized', 'automation', '-1743', 'microphone'];

export function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'string' && error) return error;
  return 'unknown error';
}

export function failureAnswerKey(error: string): keyof typeof FAILURE {
  const lower = error.toLowerCase();
  if (ATTACHMENT_WORDS.some((w) => lower.includes(w))) return 'attachment';
  if (PERMISSION_WORDS.some((w) => lower.includes(w))) return 'permission';
  return 'connection';
}

function assistantTurn(content: string, emotion: string, now: number): ChatMessage {
  return { id: now + 1, role: 'assistant', content, emotion, created_at: new Date(now).toISOString() };
}

export async function sendChatTurn(
  api: ControllerApi,
  text: string,
  attachments: ChatAttachmentInput[],
  options: SendOptions,
): Promise<void> {
  const s = api.state();
  const t = text.trim();
  if ((t === '' && attachments.length === 0) || s.sending || s.onboarding) return;
  const prefs = s.config;
  const now = Date.now();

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
    const answer = inLanguage(FAILURE.offline, prefs);
    api.appendMessages([assistantTurn(answer, 'confused', now)], { cut: false });
    api.showBubble(options.showReplyBubble ? answer : notice(prefs, 'offline'), 5_200);
    api.setEmotion('confused');
    api.playSound('error');
    return;
  }

  const content = attachments.length > 0 ? (t === '' ? '' : `${t}\n`) + attachmentLabel(prefs.language, attachments) : t;
  const userTurn: ChatMessage = { id: now, role: 'user', content, emotion: 'idle', created_at: new Date(now).toISOString() };
  api.markInteraction();
  api.appendMessages([userTurn], { cut: false });
  api.setInput('');
  api.setSending(true);
  api.setEmotion('thinking');
  api.playSound('send');
  api.track('chat_send', { has_attachments: attachments.length > 0, attachment_count: attachments.length, language: prefs.language });
  try {
    const payload = await bridge.sendChatMessage(t, attachments, prefs.language);
    const emotion = normalizeUiEmotion(payload.reply.emotion);
    api.appendMessages([{ ...payload.reply, emotion }], { cut: false });
    api.setProfile(payload.profile);
    api.setEmotion(emotion);
    api.playSound('receive');
    if (options.showReplyBubble) api.showBubble(payload.reply.content, 5_600);
    api.setAttachments([]);
    api.track('chat_reply_ok', { performance_intent: null, emotion });
  } catch (error) {
    const raw = errorText(error);
    console.error('Failed to send chat message', error);
    const answer = inLanguage(FAILURE[failureAnswerKey(raw)], prefs);
    api.appendMessages([assistantTurn(answer, 'confused', Date.now())], { cut: false });
    if (options.showReplyBubble) api.showBubble(answer, 5_200);
    api.setEmotion('confused');
    api.playSound('error');
    api.track('chat_reply_error', { reason: Array.from(raw).slice(0, 180).join('') });
  } finally {
    api.setSending(false);
  }
}
