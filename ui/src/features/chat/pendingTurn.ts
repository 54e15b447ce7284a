// The chat turn on its way to the core, kept for the next load of the page: a page lost while the
// core works on a turn never hears its answer, so the page loaded after it finds the stored turns
// in the core's history instead.
import { readSessionEntry, writeSessionEntry } from '../../shell/pageSession';
import type { ChatMessage } from '../../types/records';

const KEY = 'kivoro-chat-pending-v1';

export interface PendingTurn {
  // The trimmed text as sent.
  text: string;
  // The newest stored message the page knew when it sent: the turn is stored after it.
  afterId: number;
  // When the turn was sent (ms); the page waits for it as long as for any turn.
  sentAt: number;
  showReplyBubble: boolean;
}

const isWhole = (n: unknown): n is number => typeof n === 'number' && Number.isSafeInteger(n) && n >= 0;

// The kept turn, or null when none is kept or the entry is not one.
export function readPendingTurn(): PendingTurn | null {
  const raw = readSessionEntry(KEY);
  if (typeof raw !== 'object' || raw === null) return null;
  const { text, afterId, sentAt, showReplyBubble } = raw as Record<string, unknown>;
  if (typeof text !== 'string' || !isWhole(afterId) || !isWhole(sentAt) || typeof showReplyBubble !== 'boolean') return null;
  return { text, afterId, sentAt, showReplyBubble };
}

export function keepPendingTurn(turn: PendingTurn | null): void {
  writeSessionEntry(KEY, turn);
}

// The newest id the core gave a message of the list (0 when none).
export function newestStoredId(messages: readonly ChatMessage[]): number {
  return messages.reduce((newest, m) => (m.local || !isWhole(m.id) ? newest : Math.max(newest, m.id)), 0);
}

// The stored user turn of the pending turn and the pet's reply to it, as far as the history holds
// them: the first user turn after `afterId` (no other reaches the core while one is on its way)
// and the first reply after that.
export function storedTurns(history: readonly ChatMessage[], afterId: number): { user: ChatMessage | null; reply: ChatMessage | null } {
  const later = history.filter((m) => !m.local && m.id > afterId).sort((a, b) => a.id - b.id);
  const user = later.find((m) => m.role === 'user') ?? null;
  const reply = user === null ? null : (later.find((m) => m.role === 'assistant' && m.id > user.id) ?? null);
  return { user, reply };
}
