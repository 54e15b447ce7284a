import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultAppConfig } from '../../types/defaults';
import MiniGameCenter from './MiniGameCenter';
import { newTestRoot } from '../../testing/render';

afterEach(() => vi.useRealTimers());

describe('MiniGameCenter', () => {
  it('counts a round down, wins call the reward once each, and closing leaves no timer running', () => {
    vi.useFakeTimers();
    const view = newTestRoot();
    const onRewardPlay = vi.fn();
    const q = (id: string) => view.container.querySelector(`[data-testid="${id}"]`) as HTMLElement;
    act(() =>
      view.root.render(
        <MiniGameCenter config={{ ...defaultAppConfig(), language: 'en' }} companionName="Bobo" busy={false} onRewardPlay={onRewardPlay} onNotify={() => {}} onClose={() => {}} />,
      ),
    );
    act(() => q('kivoro-game-logic_gate').click());
    act(() => q('kivoro-game-option-true').click());
    expect(q('kivoro-games-message').textContent).toBe('Press Start first.');
    act(() => q('kivoro-games-start').click());
    expect(q('kivoro-games-status').textContent).toBe('Round active • 30s left');
    act(() => vi.advanceTimersByTime(23_000));
    expect(q('kivoro-games-status').textContent).toBe('Round active • 7s left');
    // Answer until one win and check its message carries the seconds left.
    for (let i = 0; i < 20 && onRewardPlay.mock.calls.length === 0; i += 1) act(() => q('kivoro-game-option-true').click());
    expect(onRewardPlay).toHaveBeenCalledTimes(1);
    expect(q('kivoro-games-message').textContent).toBe('Logic check passed! 7s remaining.');
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    view.remove();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('time running out ends the round and the streak', () => {
    vi.useFakeTimers();
    const view = newTestRoot();
    act(() => view.root.render(<MiniGameCenter config={defaultAppConfig()} companionName="Bobo" busy={false} onRewardPlay={() => {}} onNotify={() => {}} onClose={() => {}} />));
    act(() => (view.container.querySelector('[data-testid="kivoro-games-start"]') as HTMLElement).click());
    act(() => vi.advanceTimersByTime(45_000));
    expect(view.container.querySelector('[data-testid="kivoro-games-message"]')?.textContent).toBe('Waktu habis. Klik Mulai lagi untuk ronde baru.');
    expect(vi.getTimerCount()).toBe(0);
    view.remove();
  });
});
