// The meta line of the user's turns across loads of the page: a turn sent from the page reads the
// emotion the page gave it ("idle"), while the core stores it as "thinking". The ids of the stored
// turns the page shows so are kept for the next load of the page in this run.
import { readSessionEntry, writeSessionEntry } from '../shell/pageSession';
import type { ChatMessage } from '../types/records';

const KEY = 'kivoro-idle-user-turns-v1';
// More than the history a start loads.
const MAX_KEPT = 500;

const isIdleUserTurn = (m: ChatMessage) => m.role === 'user' && !m.local && m.emotion === 'idle';

export function keepIdleUserTurns(messages: readonly ChatMessage[]): void {
  writeSessionEntry(KEY, messages.filter(isIdleUserTurn).map((m) => m.id).slice(-MAX_KEPT));
}

function keptIds(): Set<number> {
  const raw = readSessionEntry(KEY);
  if (!Array.isArray(raw)) return new Set();
  return new Set(raw.slice(-MAX_KEPT).filter((id): id is number => Number.isSafeInteger(id)));
}

// The history with the kept user turns idle again.
export function withIdleUserTurns(history: ChatMessage[]): ChatMessage[] {
  const ids = keptIds();
  if (ids.size === 0) return history;
  return history.map((m) => (m.role === 'user' && ids.has(m.id) ? { ...m, emotion: 'idle' } : m));
}
