import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../types/records';
import { MessageList } from './MessageList';
import { newTestRoot } from '../../testing/render';

const thread = (n: number): ChatMessage[] =>
  Array.from({ length: n }, (_, i) => ({ id: i + 1, role: i % 2 ? 'assistant' : 'user', content: `message ${i + 1}`, emotion: 'happy', created_at: '2030-01-01T10:00:00Z' }));

afterEach(() => vi.useRealTimers());

describe('MessageList', () => {
  it('draws the newest cards with the first frame and every card right after it', async () => {
    vi.useFakeTimers();
    Element.prototype.scrollTo = () => {};
    const view = newTestRoot();
    await act(async () => view.root.render(<MessageList messages={thread(120)} language="en" userLabel="Ana" petName="Kivoro" thinking={false} showNotice={() => {}} />));
    const texts = () => [...view.container.querySelectorAll('[data-testid="kivoro-message-text"]')].map((m) => m.textContent);
    expect(texts()).toHaveLength(40);
    expect(texts()[0]).toBe('message 81');
    expect(texts().at(-1)).toBe('message 120');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(50);
    });
    expect(texts()).toHaveLength(120);
    expect(texts()[0]).toBe('message 1');
    view.remove();
  });
});
