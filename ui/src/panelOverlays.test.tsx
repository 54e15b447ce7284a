// The panel's views as the app mounts them: a mini-game win and a settings save on the panel's
// notice line.
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppConfig } from './types/records';
import type { CompanionPanelProps } from './controller/contracts';
import { Panel } from './features/panel';
import { panelOverlays } from './panelOverlays';
import { defaultAppConfig } from './types/defaults';
import { newTestRoot, type TestRoot } from './testing/render';

let view: TestRoot;

beforeEach(() => {
  vi.useFakeTimers();
  Element.prototype.scrollTo = () => {};
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  vi.useRealTimers();
});

const byId = (id: string) => view.container.querySelector<HTMLElement>(`[data-testid="${id}"]`);
const press = (id: string) => act(() => byId(id)!.click());

function panelProps(over: Partial<CompanionPanelProps>): CompanionPanelProps {
  return {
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
    onMiniGameOpenChange: () => {},
    overlays: panelOverlays,
    ...over,
  } as unknown as CompanionPanelProps;
}

describe('a mini-game win', () => {
  it('asks for the play reward and keeps its text on the notice line for 3.2 s of the fake clock', () => {
    const onPetAction = vi.fn();
    act(() => view.root.render(<Panel {...panelProps({ onPetAction })} />));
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

describe('the settings view', () => {
  // The controller's part of a save: the new preferences at once, the flag while it runs.
  let finish: () => void = () => {};
  function Host() {
    const [config, setConfig] = useState<AppConfig>({ ...defaultAppConfig(), language: 'en' });
    const [saving, setSaving] = useState(false);
    const onChangeLanguage = (language: string) => {
      setConfig((c) => ({ ...c, language }));
      setSaving(true);
      return new Promise<boolean>((resolve) => {
        finish = () => {
          setSaving(false);
          resolve(true);
        };
      });
    };
    const screen = { audioInputDevices: [], audioOutputDevices: [], patchNotes: [], featureFlags: null, appCurrentVersion: '1.0.0' };
    return <Panel {...panelProps({ ...screen, config, savingPreferences: saving, onChangeLanguage })} />;
  }
  const notices = () => [...view.container.querySelectorAll('[data-testid="kivoro-panel-notice"], [data-testid="kivoro-settings-notice"]')].map((el) => el.textContent);

  it('shows a language switch on one notice line, both of its notices in the new language', async () => {
    act(() => view.root.render(<Host />));
    press('kivoro-open-settings');
    const select = byId('kivoro-settings-language') as HTMLSelectElement;
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')?.set?.call(select, 'id');
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(notices()).toEqual(['Menyimpan perubahan...']);
    await act(async () => finish());
    expect(notices()).toEqual(['Perubahan tersimpan']);
    act(() => vi.advanceTimersByTime(2_200));
    expect(notices()).toEqual([]);
  });
});
