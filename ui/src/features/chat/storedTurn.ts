// The core's id of the user turn a reply answers. The page shows the turn at once with an id of
// its own clock; the core's reply carries only the pet's turn, so the stored user turn is read
// back from the core's recent history.
import * as bridge from '../../bridge/core';
import type { ChatMessage } from '../../types/records';

// The newest user turn stored before the reply. A reply means the core stored the user's turn
// first, and while a message is on its way no other user turn reaches the core.
export function storedUserTurnId(history: ChatMessage[], replyId: number): number | null {
  let found: number | null = null;
  for (const m of history) {
    if (m.role === 'user' && m.id < replyId && (found === null || m.id > found)) found = m.id;
  }
  return found;
}

export async function readStoredUserTurnId(replyId: number): Promise<number | null> {
  try {
    const payload = await bridge.bootstrapBexo();
    return storedUserTurnId(payload.recent_messages ?? [], replyId);
  } catch (error) {
    console.warn('Failed to read the stored chat turn', error);
    return null;
  }
}

// The list with the page's turn under the core's id (no longer a page-only turn).
export function withStoredId(messages: ChatMessage[], turn: ChatMessage, id: number): ChatMessage[] {
  return messages.map((m) => {
    if (m !== turn) return m;
    const { local: _local, ...stored } = m;
    return { ...stored, id };
  });
}
