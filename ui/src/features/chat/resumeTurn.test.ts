// A turn whose page was lost before the answer came: the next load of the page shows it pending
// again and gives the stored reply once, without sending anything again.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatController } from '../../testing/chatController';
import type { ChatMessage } from '../../types/records';
import { sendChatTurn } from './chatTurn';
import { RE_READ_MS, resumePendingTurn } from './resumeTurn';

const sendChatMessage = vi.fn();
const bootstrapBexo = vi.fn();
vi.mock('../../bridge/core', () => ({
  CHAT_TIMEOUT_MS: 25_000,
  sendChatMessage: (...a: unknown[]) => sendChatMessage(...a),
  applyCompanionReactionPenalty: vi.fn(),
  bootstrapBexo: (...a: unknown[]) => bootstrapBexo(...a),
}));

// One load of the page, with the history its start-up loaded.
function page(messages: ChatMessage[]) {
  const c = fakeChatController({ messages, input: '' });
  const thread = () => c.state().messages.map((m) => `${m.role} ${m.emotion}: ${m.content}`);
  return { api: c.api, log: c.log, thread, sending: () => c.state().sending };
}

const stored = (id: number, role: string, content: string, emotion = 'thinking'): ChatMessage => ({ id, role, content, emotion, created_at: '2030-01-01T10:00:00Z' });
const EARLIER = [stored(4, 'user', 'hello', 'idle'), stored(5, 'assistant', 'Hi!', 'happy')];
const USER_TURN = stored(6, 'user', 'hello');
const REPLY = stored(7, 'assistant', 'A story for you.', 'happy');

// The first load sends and is lost before the answer comes.
async function sendAndLose(showReplyBubble = true) {
  sendChatMessage.mockReturnValue(new Promise(() => {}));
  const first = page([...EARLIER]);
  void sendChatTurn(first.api, 'hello', [], { showReplyBubble });
  await Promise.resolve();
}

const history = (...messages: ChatMessage[]) => ({ recent_messages: messages, profile: {} });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'performance'] });
  sendChatMessage.mockReset();
  bootstrapBexo.mockReset();
  sessionStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('a turn sent by a lost page', () => {
  it('is pending again after the reload and shows its reply once when the core stores it', async () => {
    await sendAndLose();
    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN));
    const next = page([...EARLIER, USER_TURN]);
    resumePendingTurn(next.api);
    expect(next.sending()).toBe(true);
    expect(next.log).toContain('emotion thinking');
    await vi.advanceTimersByTimeAsync(3 * RE_READ_MS);
    expect(next.sending()).toBe(true);

    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN, REPLY));
    await vi.advanceTimersByTimeAsync(RE_READ_MS);
    expect(next.thread()).toEqual(['user idle: hello', 'assistant happy: Hi!', 'user idle: hello', 'assistant happy: A story for you.']);
    expect(next.log).toContain('bubble 5600: A story for you.');
    expect(next.sending()).toBe(false);
    expect(sendChatMessage).toHaveBeenCalledTimes(1);

    // Given once: a further load has nothing to resume.
    const third = page([...EARLIER, USER_TURN, REPLY]);
    resumePendingTurn(third.api);
    expect(third.log).toEqual([]);
  });

  it('gives a reply the history already holds at the reload without reading it again', async () => {
    await sendAndLose(false);
    const next = page([...EARLIER, USER_TURN, REPLY]);
    resumePendingTurn(next.api);
    await vi.advanceTimersByTimeAsync(0);
    expect(next.thread().slice(-2)).toEqual(['user idle: hello', 'assistant happy: A story for you.']);
    expect(next.log.some((l) => l.startsWith('bubble'))).toBe(false);
    expect(next.sending()).toBe(false);
    expect(bootstrapBexo).not.toHaveBeenCalled();
  });

  it('adds the user turn the reload missed, and takes no earlier turn of the same text', async () => {
    await sendAndLose();
    // The page came back before the core stored the user's turn.
    const next = page([...EARLIER]);
    resumePendingTurn(next.api);
    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN, REPLY));
    await vi.advanceTimersByTimeAsync(RE_READ_MS);
    expect(next.thread()).toEqual(['user idle: hello', 'assistant happy: Hi!', 'user idle: hello', 'assistant happy: A story for you.']);
  });

  it('ends with the connection answer when no reply comes within the wait of a turn', async () => {
    await sendAndLose();
    await vi.advanceTimersByTimeAsync(5_000);
    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN));
    const next = page([...EARLIER, USER_TURN]);
    resumePendingTurn(next.api);
    await vi.advanceTimersByTimeAsync(19_000);
    expect(next.sending()).toBe(true);
    await vi.advanceTimersByTimeAsync(2 * RE_READ_MS);
    expect(next.sending()).toBe(false);
    expect(next.thread().at(-1)).toBe('assistant confused: Sorry, my connection is unstable right now. Please retry in a moment.');
  });

  it('waits no longer than a turn when the clock was set back', async () => {
    await sendAndLose();
    vi.setSystemTime(Date.now() - 3_600_000);
    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN));
    const next = page([...EARLIER, USER_TURN]);
    resumePendingTurn(next.api);
    await vi.advanceTimersByTimeAsync(25_000 + 2 * RE_READ_MS);
    expect(next.sending()).toBe(false);
  });

  it.each([
    ['nothing kept', null],
    ['a kept text that is no JSON', '{"text":'],
    ['a kept record without its time', JSON.stringify({ text: 'hello', afterId: 5, showReplyBubble: true })],
    ['a kept record with a negative id', JSON.stringify({ text: 'hello', afterId: -1, sentAt: 1, showReplyBubble: true })],
  ])('with %s, a load shows nothing pending', (_case, kept) => {
    if (kept !== null) sessionStorage.setItem('kivoro-chat-pending-v1', kept);
    const next = page([...EARLIER]);
    resumePendingTurn(next.api);
    expect(next.log).toEqual([]);
  });

  it('is forgotten once its own page got the reply', async () => {
    sendChatMessage.mockResolvedValue({ reply: REPLY, profile: {} });
    bootstrapBexo.mockResolvedValue(history(...EARLIER, USER_TURN, REPLY));
    await sendChatTurn(page([...EARLIER]).api, 'hello', [], {});
    const next = page([...EARLIER, USER_TURN, REPLY]);
    resumePendingTurn(next.api);
    expect(next.log).toEqual([]);
  });
});
