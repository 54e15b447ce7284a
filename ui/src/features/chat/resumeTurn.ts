// A turn the previous load of the page sent and never heard back about: the pet shows it pending
// again and reads the core's history until the reply is stored, then gives the reply as if it had
// come back to this page. Nothing is sent again.
import * as bridge from '../../bridge/core';
import type { ControllerApi } from '../../controller/contracts';
import type { BexoProfile, ChatMessage } from '../../types/records';
import { answerFailure, takeReply } from './chatTurn';
import { keepPendingTurn, readPendingTurn, storedTurns, type PendingTurn } from './pendingTurn';

// How often the history is read again while the reply is on its way.
export const RE_READ_MS = 1_000;

let following = false;

// The list with the stored user turn in it (where it is, else at the end), as the page showed
// it, and without the reply, which is given anew.
function withStoredTurn(messages: ChatMessage[], user: ChatMessage, reply: ChatMessage | null): ChatMessage[] {
  const shown = { ...user, emotion: 'idle' };
  const rest = messages.filter((m) => m.id !== reply?.id);
  return rest.some((m) => m.id === user.id) ? rest.map((m) => (m.id === user.id ? shown : m)) : [...rest, shown];
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function follow(api: ControllerApi, turn: PendingTurn): Promise<void> {
  const options = { showReplyBubble: turn.showReplyBubble };
  let history = api.state().messages;
  let profile: BexoProfile | null = null;
  // What is left of the sender's wait, read once from the wall clock (a clock set back waits no
  // longer), then measured on this page's own clock.
  const left = Math.min(bridge.CHAT_TIMEOUT_MS, Math.max(0, turn.sentAt + bridge.CHAT_TIMEOUT_MS - Date.now()));
  const until = performance.now() + left;
  for (;;) {
    const { user, reply } = storedTurns(history, turn.afterId);
    if (user) api.setMessages(withStoredTurn(api.state().messages, user, reply));
    if (user && reply) {
      const lastAssistant = history.filter((m) => m.role === 'assistant' && m.id < user.id).at(-1);
      takeReply(api, reply, profile, turn.text, lastAssistant, options);
      return;
    }
    // As long as the page that sent it would have waited.
    if (performance.now() >= until) {
      answerFailure(api, new Error(`send_chat_message timed out after ${bridge.CHAT_TIMEOUT_MS}ms`), options);
      return;
    }
    await wait(RE_READ_MS);
    try {
      const payload = await bridge.bootstrapBexo();
      history = payload.recent_messages ?? [];
      profile = payload.profile;
    } catch (error) {
      console.warn('Failed to read the chat history', error);
    }
  }
}

// Called once the start-up's payload is in: the kept turn, if any, is pending again at once.
export function resumePendingTurn(api: ControllerApi): void {
  const turn = readPendingTurn();
  if (turn === null || following) return;
  following = true;
  api.setSending(true);
  api.setEmotion('thinking');
  void follow(api, turn).finally(() => {
    following = false;
    keepPendingTurn(null);
    api.setSending(false);
  });
}
