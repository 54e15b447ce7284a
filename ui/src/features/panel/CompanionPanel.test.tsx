// The panel's own lines: who said a message, and how a preference save ends on the notice line.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CompanionPanelProps } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { AppConfig, ChatMessage } from '../../types/records';
import CompanionPanel from './CompanionPanel';
import { newTestRoot, type TestRoot } from '../../testing/render';

const turn = (id: number, role: 'user' | 'assistant'): ChatMessage => ({ id, role, content: `message ${id}`, emotion: 'happy', created_at: '2030-01-01T10:00:00Z' });

function props(config: Partial<AppConfig>, over: Partial<CompanionPanelProps> = {}): CompanionPanelProps {
  const p = {
    messages: [turn(1, 'user'), turn(2, 'assistant')],
    profile: null,
    config: { ...defaultAppConfig(), ...config },
    input: '',
    attachments: [],
    attachmentsBusy: false,
    thinking: false,
    savingPreferences: false,
    petActionLoading: false,
    sttAvailable: true,
    networkOnline: true,
    listening: false,
    alwaysListeningMic: false,
    evolutionTier: 0,
    evolutionName: 'Spark',
    nextEvolutionLevel: 5,
    placement: 'right',
    panelSize: { width: 420, height: 600 },
    cloudAuthState: { authenticated: false, mode: null, username: null, user_id: null },
    onMiniGameOpenChange: () => {},
    ...over,
  };
  return p as unknown as CompanionPanelProps;
}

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

const render = (p: CompanionPanelProps) => act(() => view.root.render(<CompanionPanel {...p} />));
const notice = () => view.container.querySelector('[data-testid="kivoro-panel-notice"]')?.textContent ?? null;
const metaOf = (role: string) => view.container.querySelector(`[data-testid="kivoro-message"][data-role="${role}"] > div:last-child`)?.textContent ?? '';

describe('the message meta line', () => {
  it.each([
    ['en', 'Ana', 'You', 'Kivoro'],
    ['id', 'Ana', 'Kamu', 'Kivoro'],
    ['en', null, 'You', 'Bobo'],
  ])('labels the user "%s"/%s as the fixed word, the pet by its name', (language, userName, userLabel, petName) => {
    render(props({ language, user_name: userName, poddo_name: petName }));
    expect(metaOf('user').startsWith(`${userLabel} • `)).toBe(true);
    expect(metaOf('assistant').startsWith(`${petName} • `)).toBe(true);
  });
});

describe('the end of a preference save', () => {
  it.each([
    ['en', false, 'Changes saved'],
    ['en', true, 'Failed to save changes. Please try again shortly.'],
    ['id', true, 'Gagal menyimpan perubahan. Coba lagi sebentar.'],
  ])('in "%s", refused %s, shows only "%s"', (language, failed, text) => {
    const config = { language };
    render(props(config, { savingPreferences: true }));
    expect(notice()).toBe(language === 'en' ? 'Saving changes...' : 'Menyimpan perubahan...');
    render(props(config, { savingPreferences: false, preferencesSaveFailed: failed }));
    expect(notice()).toBe(text);
    act(() => vi.advanceTimersByTime(5_000));
    expect(notice()).toBeNull();
  });

  it('says nothing when no save ran', () => {
    render(props({ language: 'en' }, { preferencesSaveFailed: true }));
    expect(notice()).toBeNull();
  });
});

describe('the resize corner', () => {
  const viewport = (width: number, height: number) => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: height });
  };
  const pointer = (type: string, screenX: number, screenY: number) => {
    const handle = view.container.querySelector('button[title="Resize panel"]')!;
    act(() => {
      handle.dispatchEvent(new MouseEvent(type, { bubbles: true, screenX, screenY, clientX: 0, clientY: 0 }));
    });
  };

  afterEach(() => {
    delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  });

  it('asks for the hand\'s whole move once the window has grown, also after the release', () => {
    window.__KIVORO_SHELL__ = { invoke: async () => null, listen: async () => () => {} } as unknown as typeof window.__KIVORO_SHELL__;
    viewport(694, 560);
    const asked: Array<{ width: number; height: number }> = [];
    let size = { width: 460, height: 520 };
    const draw = () => render(props({ language: 'en' }, { panelSize: size, onPanelSizeChange: (s: { width: number; height: number }) => asked.push(s) }));
    draw();
    pointer('pointerdown', 900, 700);
    // The page's own coordinates do not count: the window moves while the panel grows.
    pointer('pointermove', 1050, 790);
    expect(asked.at(-1)).toEqual({ width: 610, height: 548 });
    size = asked.at(-1)!;
    draw();
    pointer('pointerup', 1050, 790);
    // The window grows for the panel; the panel follows to where the hand let go.
    viewport(844, 574);
    act(() => window.dispatchEvent(new Event('resize')));
    expect(asked.at(-1)).toEqual({ width: 610, height: 562 });
    size = asked.at(-1)!;
    draw();
    viewport(844, 636);
    act(() => window.dispatchEvent(new Event('resize')));
    expect(asked.at(-1)).toEqual({ width: 610, height: 610 });
    const count = asked.length;
    // Moves after the release change nothing.
    pointer('pointermove', 1200, 900);
    expect(asked).toHaveLength(count);
  });

  it('follows the hand over the thread once the corner lost the pointer, until the button is let go', () => {
    window.__KIVORO_SHELL__ = { invoke: async () => null, listen: async () => () => {} } as unknown as typeof window.__KIVORO_SHELL__;
    viewport(1000, 900);
    const asked: Array<{ width: number; height: number }> = [];
    let size = { width: 460, height: 520 };
    const draw = () => render(props({ language: 'en' }, { panelSize: size, onPanelSizeChange: (s: { width: number; height: number }) => (size = s) && asked.push(s) }));
    draw();
    const thread = () => view.container.querySelector('[data-testid="kivoro-thread"]')!;
    const at = (target: Element, type: string, screenX: number, screenY: number, buttons = 1) =>
      act(() => {
        target.dispatchEvent(new MouseEvent(type, { bubbles: true, screenX, screenY, buttons }));
        draw();
      });
    pointer('pointerdown', 500, 500);
    at(thread(), 'pointermove', 650, 640);
    expect(size).toEqual({ width: 610, height: 660 });
    // The window moved under the hand: the rest of the gesture lands on the thread.
    act(() => view.container.querySelector('button[title="Resize panel"]')!.dispatchEvent(new Event('lostpointercapture', { bubbles: true })));
    at(thread(), 'pointermove', 450, 440);
    at(thread(), 'pointermove', 300, 360);
    expect(size).toEqual({ width: 340, height: 380 });
    at(thread(), 'pointerup', 300, 360, 0);
    at(thread(), 'pointermove', 700, 700, 0);
    expect(size).toEqual({ width: 340, height: 380 });
  });
});

describe('the header as the window\'s handle', () => {
  afterEach(() => {
    delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  });

  type Step = [type: string, x: number, y: number, extra?: { buttons?: number; pointerType?: string; pointerId?: number }];
  const send = (target: Element, [type, screenX, screenY, extra = {}]: Step) => {
    const ev = new MouseEvent(type, { bubbles: true, cancelable: true, screenX, screenY, buttons: extra.buttons ?? 1 });
    Object.defineProperty(ev, 'pointerId', { value: extra.pointerId ?? 1 });
    Object.defineProperty(ev, 'pointerType', { value: extra.pointerType ?? 'mouse' });
    act(() => {
      target.dispatchEvent(ev);
    });
  };

  it.each<[string, string, number, Step[]]>([
    ['a click', 'h2', 0, [['pointerup', 300, 200, { buttons: 0 }], ['pointermove', 380, 260, { buttons: 0 }]]],
    ['a 6 px wobble, then the release', 'h2', 0, [['pointermove', 306, 194], ['pointerup', 306, 194, { buttons: 0 }], ['pointermove', 400, 300]]],
    ['a press past 6 px', 'h2', 1, [['pointermove', 303, 201], ['pointermove', 300, 207], ['pointermove', 360, 240], ['pointerup', 360, 240, { buttons: 0 }]]],
    ['a move of another pointer', 'h2', 0, [['pointermove', 400, 300, { pointerId: 2 }]]],
    ['a move with the button let go unseen', 'h2', 0, [['pointermove', 301, 200, { buttons: 0 }], ['pointermove', 400, 300]]],
    ['a press on a header button', 'button[data-testid="kivoro-open-settings"]', 0, [['pointermove', 400, 300]]],
  ])('%s on %s asks for %i window move(s)', (_name, on, moves, steps) => {
    const asked: string[] = [];
    window.__KIVORO_SHELL__ = {
      invoke: async (name: string) => {
        asked.push(name);
        return null;
      },
      listen: async () => () => {},
    } as unknown as typeof window.__KIVORO_SHELL__;
    render(props({ language: 'en' }));
    const header = view.container.querySelector('[data-testid="kivoro-panel-header"]')!;
    send(header.querySelector(on)!, ['pointerdown', 300, 200]);
    for (const step of steps) send(document.body, step);
    expect(asked.filter((n) => n === 'plugin:window|start_dragging')).toHaveLength(moves);
  });

  it('keeps the header on the work area while the panel is shown, and lets the window go at its end', async () => {
    const kept: unknown[] = [];
    window.__KIVORO_SHELL__ = {
      invoke: async (name: string, args?: { keep?: unknown }) => {
        if (name === 'plugin:window|scale_factor') return 2;
        if (name === 'plugin:window|keep_on_work_area') kept.push(args?.keep);
        return null;
      },
      listen: async () => () => {},
    } as unknown as typeof window.__KIVORO_SHELL__;
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      return (this.dataset.testid === 'kivoro-panel-header' ? { left: 110.4, top: 5, width: 230, height: 45 } : { left: 0, top: 0, width: 0, height: 0 }) as DOMRect;
    });
    render(props({ language: 'en' }));
    await act(async () => {});
    expect(kept).toEqual([[{ x: 221, y: 10, width: 460, height: 90 }]]);
    act(() => window.dispatchEvent(new Event('resize')));
    await act(async () => {});
    expect(kept).toHaveLength(2);
    act(() => view.root.render(<div />));
    await act(async () => {});
    expect(kept.at(-1)).toEqual([]);
    rect.mockRestore();
  });
});
