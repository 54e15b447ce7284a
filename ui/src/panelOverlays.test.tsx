// The panel's views as the app mounts them: a mini-game win on the panel's notice line.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CompanionPanelProps } from './controller/contracts';
import { Panel } from './features/panel';
import { panelOverlays } from './panelOverlays';
import { defaultAppConfig } from './types/defaults';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  vi.useFakeTimers();
  Element.prototype.scrollTo = () => {};
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

const byId = (id: string) => container.querySelector<HTMLElement>(`[data-testid="${id}"]`);
const press = (id: string) => act(() => byId(id)!.click());

describe('a mini-game win', () => {
  it('asks for the play reward and keeps its text on the notice line for 3.2 s of the fake clock', () => {
    const onPetAction = vi.fn();
    const p = {
      messages: [],
      profile: null,
      config: { ...defaultAppConfig(), language: 'en' },
      input: '',
      attachments: [],
      networkOnline: true,
      evolutionTier: 0,
      evolutionName: 'Spark',
      nextEvolutionLevel: 5,
      placement: 'right',
      panelSize: { width: 420, height: 600 },
      cloudAuthState: { authenticated: false, mode: null, username: null, user_id: null },
      onPetAction,
      onMiniGameOpenChange: () => {},
      overlays: panelOverlays,
    } as unknown as CompanionPanelProps;
    act(() => root.render(<Panel {...p} />));
    press('kivoro-open-games');
    press('kivoro-game-logic_gate');
    press('kivoro-games-start');
    for (let i = 0; i < 20 && onPetAction.mock.calls.length === 0; i += 1) press('kivoro-game-option-true');
    expect(onPetAction).toHaveBeenCalledWith('play');
    expect(byId('kivoro-panel-notice')?.textContent).toBe('Logic check passed!');
    act(() => vi.advanceTimersByTime(3_199));
    expect(byId('kivoro-panel-notice')?.textContent).toBe('Logic check passed!');
    act(() => vi.advanceTimersByTime(1));
    expect(byId('kivoro-panel-notice')).toBeNull();
  });
});
