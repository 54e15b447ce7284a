import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerSnapshot } from '../../controller/contracts';
import { fakeChatController as fakeController } from '../../testing/chatController';
import type { ChatMessage } from '../../types/records';
import { idleTracker } from './busyReply';
import { sendChatTurn, type ChatFlowState } from './chatTurn';

const sendChatMessage = vi.fn();
const applyPenalty = vi.fn();
const bootstrapBexo = vi.fn();
vi.mock('../../bridge/core', () => ({
  sendChatMessage: (...a: unknown[]) => sendChatMessage(...a),
  applyCompanionReactionPenalty: (...a: unknown[]) => applyPenalty(...a),
  bootstrapBexo: (...a: unknown[]) => bootstrapBexo(...a),
}));

const flow = (): ChatFlowState => ({ tracker: idleTracker(), lines: new Set(), random: () => 0.99 });
const reply = (content: string, emotion = 'happy') => ({
  reply: { id: 9, role: 'assistant', content, emotion, created_at: '2024-01-01T00:00:00Z' },
  profile: {},
});

const stored = (id: number, role: string, content: string): ChatMessage => ({ id, role, content, emotion: 'idle', created_at: '' });

beforeEach(() => {
  sendChatMessage.mockReset();
  applyPenalty.mockReset();
  bootstrapBexo.mockReset().mockResolvedValue({ recent_messages: [] });
});

describe('sendChatTurn', () => {
  it('sends, shows the reply, speaks it and ends sending', async () => {
    const c = fakeController();
    sendChatMessage.mockResolvedValue(reply('Hi Ana!'));
    await sendChatTurn(c.api, '  hello  ', [], { showReplyBubble: true }, flow());
    expect(sendChatMessage).toHaveBeenCalledWith('hello', [], 'en');
    expect(c.log).toEqual([
      'user: hello',
      'sending true',
      'emotion thinking',
      'sound send',
      'track chat_send',
      'assistant: Hi Ana!',
      'profile',
      'emotion happy',
      'sound receive',
      'bubble 5600: Hi Ana!',
      'speak Hi Ana!',
      'track chat_reply_ok',
      'usage {"openai_input_tokens":2,"openai_output_tokens":3}',
      'sending false',
    ]);
    expect(c.state().input).toBe('');
  });

  it("shows the user's turn at once and gives it the core's stored id while still sending", async () => {
    const earlier = stored(3, 'assistant', 'welcome');
    const c = fakeController({ messages: [earlier] });
    // A pet action line was stored between the user's turn and the reply.
    bootstrapBexo.mockImplementation(async () => {
      expect(c.state().sending).toBe(true);
      return { recent_messages: [stored(5, 'user', 'older'), stored(7, 'user', 'hello'), stored(8, 'assistant', 'fed'), stored(9, 'assistant', 'Hi Ana!')] };
    });
    let shown: ChatMessage | undefined;
    sendChatMessage.mockImplementation(async () => {
      shown = c.state().messages.at(-1);
      return reply('Hi Ana!');
    });
    await sendChatTurn(c.api, 'hello', [], {}, flow());
    expect(shown).toMatchObject({ role: 'user', content: 'hello', local: true });
    const messages = c.state().messages;
    expect(messages.map((m) => [m.id, m.role, m.local ?? false])).toEqual([[3, 'assistant', false], [7, 'user', false], [9, 'assistant', false]]);
    expect(messages[0]).toBe(earlier);
    expect(c.state().sending).toBe(false);
  });

  it("keeps a turn whose stored id cannot be read as the page's own", async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const cases: Array<() => Promise<unknown>> = [
      () => Promise.reject(new Error('database is locked')),
      // Only turns of the past: none was stored before this reply.
      async () => ({ recent_messages: [stored(10, 'user', 'later'), stored(9, 'assistant', 'Hi Ana!')] }),
    ];
    for (const read of cases) {
      bootstrapBexo.mockImplementation(read);
      const c = fakeController();
      sendChatMessage.mockResolvedValue(reply('Hi Ana!'));
      await sendChatTurn(c.api, 'hello', [], {}, flow());
      const [user] = c.state().messages;
      expect(user).toMatchObject({ role: 'user', local: true });
    }
  });

  it('ignores blanks, a running send and onboarding', async () => {
    const cases: Array<[Partial<ControllerSnapshot>, string]> = [[{}, '   '], [{ sending: true }, 'hi'], [{ onboarding: true }, 'hi']];
    for (const [over, text] of cases) {
      const c = fakeController(over);
      await sendChatTurn(c.api, text, [], {}, flow());
      expect(c.log).toEqual([]);
    }
    expect(sendChatMessage).not.toHaveBeenCalled();
  });

  it('refuses offline and with chat switched off, keeping the input', async () => {
    const offline = fakeController({ online: false });
    await sendChatTurn(offline.api, 'hello', [], { showReplyBubble: true }, flow());
    expect(offline.log[0]).toBe('assistant: I am offline right now, so I cannot process AI chat yet. Please check your internet first.');
    expect(offline.state().input).toBe('hello');
    const off = fakeController({ featureFlags: { openai_enabled: false } as never });
    await sendChatTurn(off.api, 'hello', [], {}, flow());
    expect(off.state().messages.map((m) => m.role)).toEqual(['assistant']);
    expect(sendChatMessage).not.toHaveBeenCalled();
  });

  it('turns failures into the pet words and keeps the attachments', async () => {
    const cases: Array<[unknown, string]> = [
      [new Error("attachment 'cat.png' exceeds size limit for image"), 'cat.png exceeds image size limit (8.0 MB).'],
      [new Error('too many attachments'), 'Too many attachments. Maximum is 4 attachments per message.'],
      ['microphone permission denied', 'This action needs system permission and it is not granted yet. Open System Settings > Privacy & Security, then allow Kivoro for Microphone / Speech Recognition / Automation.'],
      [new Error('send_chat_message is not available in this version'), 'Sorry, my connection is unstable right now. Please retry in a moment.'],
      [{}, 'Sorry, my connection is unstable right now. Please retry in a moment.'],
      ['local storage failed: database or disk is full', 'I could not save that: the disk is full or cannot be written. Free some space, then try again.'],
      // A disk failure whose engine text names a permission is still the storage's.
      [new Error('local storage failed: access permission denied'), 'I could not save that: the disk is full or cannot be written. Free some space, then try again.'],
    ];
    for (const [error, answer] of cases) {
      const file = { id: '1', name: 'cat.png', kind: 'image', mime_type: 'image/png', size_bytes: 3 };
      const c = fakeController({ attachments: [file] });
      sendChatMessage.mockRejectedValueOnce(error);
      vi.spyOn(console, 'error').mockImplementation(() => {});
      await sendChatTurn(c.api, 'look', [file], {}, flow());
      expect(c.state().messages.map((m) => m.content)).toEqual(['look\n[attachments] image:cat.png', answer]);
      expect(c.state().attachments).toEqual([file]);
      expect(c.state().sending).toBe(false);
    }
  });

  it('starts the performance the user asked for instead of speaking, never for a computer request', async () => {
    const c = fakeController();
    sendChatMessage.mockResolvedValue(reply('Okay!'));
    await sendChatTurn(c.api, 'can you dance and sing', [], {}, flow());
    expect(c.log).toContain('perform sing_dance');
    expect(c.log).toContain('bubble 4600: start line of sing_dance');
    expect(c.state().messages.at(-1)?.content).toBe('start line of sing_dance');
    expect(c.log.some((l) => l.startsWith('speak'))).toBe(false);
    const d = fakeController();
    await sendChatTurn(d.api, 'open spotify and dance', [], {}, flow());
    expect(d.log.some((l) => l.startsWith('perform'))).toBe(false);
    const e = fakeController({ messages: [{ id: 1, role: 'assistant', content: 'Want me to dance?', emotion: 'happy', created_at: '' }] });
    await sendChatTurn(e.api, 'yes!', [], {}, flow());
    expect(e.log).toContain('perform dance');
    // An agreed offer keeps the reply's own words.
    expect(e.log).toContain('bubble 4600: Okay!');
  });

  it('answers locally while the pet eats: soothed by please and sorry, locked after repeats', async () => {
    const until = new Date(Date.now() + 30_000).toISOString();
    const f = { ...flow(), random: () => 0 };
    const c = fakeController({ profile: { activity_state: 'feeding', activity_until: until } as never });
    await sendChatTurn(c.api, 'please, sorry', [], {}, f);
    expect(sendChatMessage).not.toHaveBeenCalled();
    expect(c.state().messages[1].content).toBe('Okay, I am calmer now, Ana. Thanks for that. I still need about 1 minute to finish eating.');
    expect(f.tracker.count).toBe(0);
    await sendChatTurn(c.api, 'hey', [], {}, f);
    await sendChatTurn(c.api, 'hey', [], {}, f);
    expect(applyPenalty).not.toHaveBeenCalled();
    applyPenalty.mockResolvedValue({});
    await sendChatTurn(c.api, 'hey', [], {}, f);
    expect(c.state().messages.at(-1)?.emotion).toBe('angry');
    expect(f.tracker.grumpyUntil).toBeGreaterThanOrEqual(Date.now() + 13_000);
    expect(applyPenalty).toHaveBeenCalledWith({ bondDelta: -1, moodOverride: 'angry' });
  });
});
