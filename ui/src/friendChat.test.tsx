// The friend threads in the panel's chat area, with the social feature wired in as the app does.
import { act, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CompanionPanelProps, SocialCalls } from './controller/contracts';
import { Panel } from './features/panel';
import { FriendChatScope } from './features/social';
import { panelOverlays } from './panelOverlays';
import { defaultAppConfig } from './types/defaults';
import type { ChatAttachmentInput } from './types/records';
import { newTestRoot, type TestRoot } from './testing/render';

const friend = (id: number) => ({ user_id: id, user_name: `F${id}`, companion_name: 'Kivoro', level: 1, friendship_id: 100 + id, relation_status: 'friends' });
const message = (id: number, sender: number, text: string) => ({ id, sender_user_id: sender, message_text: text, attachments: [], created_at: '2030-01-01T10:00:00Z' });

function fakeSocial(friendIds = [1, 2, 3, 4, 5, 6]) {
  const ok = vi.fn(async () => ({ ok: true as const }));
  const state = { friends: friendIds.map(friend), messages: new Map<number, ReturnType<typeof message>[]>() };
  const calls = {
    pingPresence: vi.fn(async () => true),
    fetchSocialSnapshot: vi.fn(async () => ({ online_users: [], friends: state.friends, incoming_requests: [], outgoing_requests: [], activities: [] })),
    postSocialActivity: ok,
    sendFriendRequest: vi.fn(async () => ({ ok: true as const, auto_accepted: true })),
    acceptFriendRequest: ok,
    rejectFriendRequest: ok,
    removeFriend: ok,
    loadFriendChat: vi.fn(async (id: unknown) => ({
      friendship_id: 100 + Number(id),
      friend_user: friend(Number(id)),
      messages: state.messages.get(Number(id)) ?? [],
      next_cursor: null,
    })),
    sendFriendChatMessage: vi.fn(async (): Promise<{ ok: true; message: unknown } | { ok: false; code: string }> => ({ ok: false, code: 'empty_message' })),
  };
  // The records carry only the fields the views read.
  return { calls: calls as unknown as typeof calls & SocialCalls, state };
}

const attachment: ChatAttachmentInput = { id: 'a1', name: 'cat.png', kind: 'image', mime_type: 'image/png', size_bytes: 2048 } as ChatAttachmentInput;

// The panel with the composer's input and attachments kept as the controller keeps them.
function Harness({ over }: { over: Partial<CompanionPanelProps> }) {
  const [input, setInput] = useState('');
  const [attachments, setAttachments] = useState<ChatAttachmentInput[]>([]);
  const p = {
    messages: [],
    profile: null,
    config: { ...defaultAppConfig(), language: 'en' },
    input,
    attachments,
    attachmentsBusy: false,
    thinking: false,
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
    leaderboard: [],
    cloudConfigured: true,
    cloudAuthState: { authenticated: true, mode: 'password', username: 'me', user_id: 42 },
    onInputChange: setInput,
    onSubmit: () => {},
    onPickAttachments: () => setAttachments([attachment]),
    onRemoveAttachment: (id: string) => setAttachments((list) => list.filter((a) => a.id !== id)),
    onPetAction: () => {},
    onMiniGameOpenChange: () => {},
    onRefreshLeaderboard: () => {},
    onVoicePressStart: () => {},
    onVoicePressEnd: () => {},
    onClose: () => {},
    overlays: panelOverlays,
    friendChat: FriendChatScope,
    ...over,
  };
  return <Panel {...(p as unknown as CompanionPanelProps)} />;
}

let view: TestRoot;

const byId = (id: string) => view.container.querySelector<HTMLElement>(`[data-testid="${id}"]`);
const all = (id: string) => Array.from(view.container.querySelectorAll<HTMLElement>(`[data-testid="${id}"]`));
const button = (text: string) => Array.from(view.container.querySelectorAll('button')).find((b) => b.textContent === text);
const tabNames = () => all('kivoro-friend-tab').map((t) => t.querySelector('button.truncate')?.textContent);
const notice = () => byId('kivoro-panel-notice')?.textContent;

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function press(el: HTMLElement | null | undefined) {
  expect(el).toBeTruthy();
  await act(async () => {
    el!.click();
    await vi.advanceTimersByTimeAsync(0);
  });
}

async function render(over: Partial<CompanionPanelProps>) {
  await act(async () => view.root.render(<Harness over={over} />));
  await settle();
}

// Opens friend `id` with "Open" in the social view's Friends tab.
async function openFriend(id: number) {
  await press(byId('kivoro-open-social'));
  await press(Array.from(view.container.querySelectorAll('button')).find((b) => b.textContent?.startsWith('Friends (')));
  const row = all('kivoro-social-entry').find((e) => e.textContent?.includes(`F${id}`));
  await press(Array.from(row?.querySelectorAll('button') ?? []).find((b) => b.textContent === 'Open'));
}

async function type(text: string) {
  const input = byId('kivoro-composer-input') as HTMLInputElement;
  await act(async () => {
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  Element.prototype.scrollTo = () => {};
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('friend chat in the panel', () => {
  it('draws its icons as bundled pictures, never as characters a font may lack', async () => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: vi.fn(async () => {}) } });
    const { calls, state } = fakeSocial([1]);
    state.messages.set(1, [message(1, 1, 'hey')]);
    const pet = { id: 7, role: 'assistant', content: 'hello', emotion: 'happy', created_at: '2030-01-01T10:00:00Z' };
    await render({ social: calls, messages: [pet] as CompanionPanelProps['messages'] });
    const drawn = (b: HTMLElement) => [b.querySelector('svg') !== null, [...(b.textContent ?? '')].filter((c) => c.codePointAt(0)! > 0x2000).join('')];
    const titled = (title: string) => view.container.querySelector<HTMLElement>(`button[title="${title}"]`)!;
    const icons = ['Online Friends', 'Leaderboard', 'Mini Game', 'Settings', 'Hold to talk', 'Attach file/image/video', 'Copy message'];
    for (const title of icons) expect([title, ...drawn(titled(title))]).toEqual([title, true, '']);
    expect(drawn(byId('kivoro-pet-tab')!)).toEqual([true, '']);
    // The check mark after a copy.
    await press(titled('Copy message'));
    expect(titled('Copy message').querySelector('svg')?.getAttribute('class')).toContain('lucide-check');
    await openFriend(1);
    expect(drawn(titled('Copy message'))).toEqual([true, '']);
    for (const b of view.container.querySelectorAll<HTMLElement>('button')) expect([b.title, drawn(b)[1]]).toEqual([b.title, '']);
    delete (navigator as { clipboard?: unknown }).clipboard;
  });

  it('refuses the social view without a cloud or a sign-in, with the reason on the notice line', async () => {
    const cases: Array<[Partial<CompanionPanelProps>, string]> = [
      [{ cloudConfigured: false }, 'Cloud is not enabled yet, so social features are unavailable.'],
      [
        { cloudAuthState: { authenticated: false, mode: null, username: null, user_id: null } },
        'Please login to your cloud account first to find friends and chat with other Kivoro users.',
      ],
    ];
    for (const [over, text] of cases) {
      const { calls } = fakeSocial();
      await render({ ...over, social: calls });
      await press(byId('kivoro-open-social'));
      expect(notice()).toBe(text);
      expect(byId('kivoro-social')).toBeNull();
      expect(calls.fetchSocialSnapshot).not.toHaveBeenCalled();
      expect(calls.pingPresence).not.toHaveBeenCalled();
    }
  });

  it('pings presence at once and every 25 s while signed in with the panel open', async () => {
    const { calls } = fakeSocial();
    await render({ social: calls });
    expect(calls.pingPresence).toHaveBeenCalledTimes(1);
    await settle(25_000);
    expect(calls.pingPresence).toHaveBeenCalledTimes(2);
  });

  it('opens friends as tabs of the main room, five at most, and polls the active thread', async () => {
    const { calls, state } = fakeSocial();
    state.messages.set(6, [message(1, 6, 'look www.example.com/a.png, ok')]);
    await render({ social: calls });
    for (let id = 1; id <= 6; id += 1) await openFriend(id);
    expect(tabNames()).toEqual(['F2', 'F3', 'F4', 'F5', 'F6']);
    expect(byId('kivoro-social')).toBeNull();
    // The friend's thread takes the chat area, drawn like the pet's: links and pictures.
    expect(byId('kivoro-thread')).toBeNull();
    const card = byId('kivoro-friend-message')!;
    expect(card.querySelector('[data-testid="kivoro-message-text"] a')?.getAttribute('href')).toBe('https://www.example.com/a.png');
    expect(card.querySelector('img')?.getAttribute('src')).toBe('https://www.example.com/a.png');
    expect(card.textContent).toContain('F6 • ');
    expect(calls.loadFriendChat).toHaveBeenLastCalledWith(6, { limit: 80 });
    expect(byId('kivoro-hold-to-talk')).toHaveProperty('disabled', true);
    expect(byId('kivoro-composer-input')?.getAttribute('placeholder')).toBe('Send a message to F6...');

    const loads = calls.loadFriendChat.mock.calls.length;
    await settle(8_000);
    expect(calls.loadFriendChat.mock.calls.length).toBe(loads + 1);

    // Selecting a tab selects that friend; the pet tab brings the pet's thread back and stops the poll.
    await press(all('kivoro-friend-tab')[0].querySelector<HTMLElement>('button.truncate'));
    expect(calls.loadFriendChat).toHaveBeenLastCalledWith(2, { limit: 80 });
    expect(byId('kivoro-composer-input')?.getAttribute('placeholder')).toBe('Send a message to F2...');
    await press(byId('kivoro-pet-tab'));
    expect(byId('kivoro-thread')).not.toBeNull();
    const stopped = calls.loadFriendChat.mock.calls.length;
    await settle(16_000);
    expect(calls.loadFriendChat.mock.calls.length).toBe(stopped);
    expect(tabNames()).toEqual(['F2', 'F3', 'F4', 'F5', 'F6']);
  });

  it('drops a load that arrives after the thread changed', async () => {
    const { calls } = fakeSocial([1, 2]);
    let late: (v: never) => void = () => {};
    calls.loadFriendChat.mockImplementationOnce(() => new Promise((resolve) => (late = resolve)));
    await render({ social: calls });
    await openFriend(1);
    expect(byId('kivoro-friend-thread')?.textContent).toBe('Loading friend chat...');
    await openFriend(2);
    await act(async () => late({ friendship_id: 101, friend_user: friend(1), messages: [message(9, 1, 'stale')] } as never));
    await settle();
    expect(byId('kivoro-friend-thread')?.textContent).toBe('No chat yet. Send your first message to your friend.');
    await press(all('kivoro-friend-tab')[0].querySelector<HTMLElement>('button.truncate'));
    expect(view.container.textContent).not.toContain('stale');
  });

  it('sends the composer\'s text and attachments to the active friend', async () => {
    const { calls } = fakeSocial([1]);
    await render({ social: calls });
    await openFriend(1);
    await type('  hi  ');
    await act(async () => {
      const input = byId('kivoro-file-input') as HTMLInputElement;
      Object.defineProperty(input, 'files', { configurable: true, value: [new File(['x'], 'cat.png')] });
      input.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(all('kivoro-attachment')).toHaveLength(1);

    // A failure keeps the input and says why.
    await press(byId('kivoro-send'));
    expect(calls.sendFriendChatMessage).toHaveBeenLastCalledWith(1, 'hi', [attachment]);
    expect(notice()).toBe('Social action failed. Please try again.');
    expect((byId('kivoro-composer-input') as HTMLInputElement).value).toBe('  hi  ');

    calls.sendFriendChatMessage.mockResolvedValueOnce({ ok: true, message: message(5, 42, 'hi') });
    const snapshots = calls.fetchSocialSnapshot.mock.calls.length;
    await press(byId('kivoro-send'));
    const cards = all('kivoro-friend-message');
    expect(cards).toHaveLength(1);
    expect(cards[0].className).toContain('ml-auto');
    expect(cards[0].textContent).toContain('You • ');
    expect((byId('kivoro-composer-input') as HTMLInputElement).value).toBe('');
    expect(all('kivoro-attachment')).toHaveLength(0);
    expect(calls.fetchSocialSnapshot.mock.calls.length).toBe(snapshots + 1);
    // Nothing to send: the button is off and a submit sends nothing.
    expect(byId('kivoro-send')).toHaveProperty('disabled', true);
    await act(async () => byId('kivoro-composer')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true })));
    expect(calls.sendFriendChatMessage).toHaveBeenCalledTimes(2);
  });

  it('returns to the pet thread when the tab closes, the friend is removed or leaves the friend list', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { calls, state } = fakeSocial([1, 2, 3]);
    state.messages.set(1, [message(1, 1, 'one')]);
    await render({ social: calls });

    // Closing the active tab drops its messages: opening it again loads afresh.
    await openFriend(1);
    expect(byId('kivoro-friend-message')?.textContent).toContain('one');
    state.messages.set(1, []);
    await press(all('kivoro-friend-tab')[0].querySelector<HTMLElement>('button[title="Close friend tab"]'));
    expect(byId('kivoro-thread')).not.toBeNull();
    expect(tabNames()).toEqual([]);
    let pending: (v: never) => void = () => {};
    calls.loadFriendChat.mockImplementationOnce(() => new Promise((resolve) => (pending = resolve)));
    await openFriend(1);
    expect(byId('kivoro-friend-thread')?.textContent).toBe('Loading friend chat...');
    await act(async () => pending({ friendship_id: 101, friend_user: friend(1), messages: [] } as never));

    // Removing the selected friend.
    await openFriend(2);
    await press(byId('kivoro-open-social'));
    const row = all('kivoro-social-entry').find((e) => e.textContent?.includes('F2'));
    state.friends = state.friends.filter((f) => f.user_id !== 2);
    await press(Array.from(row!.querySelectorAll('button')).find((b) => b.textContent === 'Remove'));
    expect(calls.removeFriend).toHaveBeenCalledWith(2);
    expect(notice()).toBe('Friend removed.');
    await press(button('Close'));
    expect(byId('kivoro-thread')).not.toBeNull();
    expect(tabNames()).toEqual(['F1']);

    // A friend gone from the list at a poll loses the selection; the tab stays, without data.
    await openFriend(3);
    state.friends = state.friends.filter((f) => f.user_id !== 3);
    await settle(15_000);
    expect(byId('kivoro-thread')).not.toBeNull();
    expect(tabNames()).toEqual(['F1', 'Friend #3']);
    // Selected again, the next snapshot still lacks the friend: back to the pet's thread.
    await press(all('kivoro-friend-tab')[1].querySelector<HTMLElement>('button.truncate'));
    expect(byId('kivoro-thread')).not.toBeNull();
  });
});
