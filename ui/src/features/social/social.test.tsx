import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PanelOverlayProps, SocialCalls } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import { SocialOverlay } from './SocialOverlay';
import {
  friendMessageCopyText,
  keepLastMessages,
  matchesLeaderboard,
  openFriendTab,
  pageOf,
  socialActivityText,
  socialAvatarMood,
  socialErrorText,
} from './socialRules';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe('social rules', () => {
  it('gives the avatar mood by bond first, then by the seeded index', () => {
    const cases: Array<[Record<string, unknown>, string]> = [
      [{ bond_points: 20, rank: 1, level: 99 }, 'worried'],
      [{ bond_points: 0, rank: 500 }, 'worried'],
      [{}, 'worried'],
      [{ bond_points: 40 }, 'curious'],
      // |0*17 + 1*13 + 0*7 + 1*5| mod 7 = 4
      [{ bond_points: 41 }, 'focused'],
      // |2*17 + 3*13 + 10*7 + 4*5| mod 7 = 163 mod 7 = 2
      [{ bond_points: 90, rank: 2, level: 3, level_xp: 10, user_id: 4 }, 'happy'],
    ];
    for (const [entry, mood] of cases) expect(socialAvatarMood(entry), JSON.stringify(entry)).toBe(mood);
  });

  it('names each error code, a blank code as a failed request', () => {
    const cases: Array<[string, string]> = [
      ['auth_required', 'Cloud session expired. Please login again.'],
      ['auth_invalid', 'Cloud session expired. Please login again.'],
      ['conflict', 'Action conflicts with current friendship state.'],
      ['not_found', 'User or social data was not found.'],
      ['forbidden', 'This action is not allowed yet.'],
      ['invalid_request', 'Request is invalid.'],
      ['bad_request', 'Request is invalid.'],
      ['', 'Social action failed. Please try again.'],
      ['empty_message', 'Social action failed. Please try again.'],
    ];
    for (const [code, text] of cases) expect(socialErrorText('en', code)).toBe(text);
    expect(socialErrorText('id', 'conflict')).toBe('Aksi bentrok dengan status pertemanan saat ini.');
  });

  it('writes the activity sentence with the actor, the companion and the suffix', () => {
    const base = { user_id: 5, user_name: 'Bo', companion_name: 'Zip' };
    const cases: Array<[Record<string, unknown>, string, number | null, string]> = [
      [{ activity_type: 'feed', metadata: { level: 3.4, bond_points: 120 } }, 'en', null, 'Bo fed Zip. • Lv 3 • Bond 100/100'],
      [{ activity_type: 'rest', metadata: {} }, 'en', 5, 'You let Zip rest.'],
      [{ activity_type: 'play', metadata: { bond_points: 12 } }, 'id', 5, 'Kamu ngajak Zip main. • Ikatan 12/100'],
      [{ activity_type: 'challenge_fail', companion_name: null }, 'en', null, 'Bo missed a challenge with Kivoro, but kept going.'],
      [{ activity_type: 'status', metadata: { text_en: '  Bo is back  ', text_id: 'Bo balik' } }, 'en', null, 'Bo is back'],
      [{ activity_type: 'status', metadata: { level: 2 } }, 'en', null, 'Bo has a new Zip activity update. • Lv 2'],
      [{ activity_type: 'status', metadata: { text_en: 'x' } }, 'id', null, 'Bo punya update aktivitas baru untuk Zip.'],
    ];
    for (const [over, lang, me, text] of cases) expect(socialActivityText({ ...base, ...over }, lang, me)).toBe(text);
  });

  it('finds "3" in the rank, the level, the bond and the tier of a leaderboard entry alike', () => {
    const entry = (over: Record<string, unknown>) => ({ rank: 9, level: 1, bond_points: 0, user_name: 'a', companion_name: 'b', ...over });
    const hits = [entry({ rank: 3 }), entry({ level: 13 }), entry({ bond_points: 30 }), entry({ tier: 3 }), entry({ level: 15 }), entry({ username: 'x3' })];
    for (const e of hits) expect(matchesLeaderboard(e, '3'), JSON.stringify(e)).toBe(true);
    expect(matchesLeaderboard(entry({}), '3')).toBe(false);
    // A bond over 100 counts as 100; a tier given wins over the level's.
    expect(matchesLeaderboard(entry({ bond_points: 300, tier: 0, level: 15 }), '3')).toBe(false);
  });

  it('keeps pages, friend tabs and friend messages within their limits', () => {
    expect(pageOf([], 4, 8)).toEqual({ items: [], page: 1, pages: 1 });
    expect(pageOf(Array.from({ length: 17 }, (_, i) => i), 9, 8)).toEqual({ items: [16], page: 3, pages: 3 });
    let tabs: number[] = [];
    for (const id of [1, 2, 3, 4, 5, 3]) tabs = openFriendTab(tabs, id);
    expect(tabs).toEqual([1, 2, 3, 4, 5]);
    expect(openFriendTab(tabs, 6)).toEqual([2, 3, 4, 5, 6]);
    expect(keepLastMessages(Array.from({ length: 301 }, (_, i) => i))).toHaveLength(300);
    expect(keepLastMessages(Array.from({ length: 301 }, (_, i) => i))[0]).toBe(1);
    expect(friendMessageCopyText({ message_text: 'hi', attachments: [{ name: 'a.png', size_bytes: 2048 }] })).toBe('hi\na.png (2.0 KB)');
  });
});

const friend = (id: number) => ({ user_id: id, user_name: `F${id}`, companion_name: 'Kivoro', level: 1, friendship_id: 100 + id, relation_status: 'friends' });

function fakeSocial(friends = [1, 2, 3, 4, 5, 6].map(friend)) {
  const ok = vi.fn(async () => ({ ok: true as const }));
  return {
    pingPresence: vi.fn(async () => true),
    fetchSocialSnapshot: vi.fn(async () => ({ online_users: [], friends, incoming_requests: [], outgoing_requests: [], activities: [] })),
    postSocialActivity: ok,
    sendFriendRequest: vi.fn(async () => ({ ok: true as const, auto_accepted: true })),
    acceptFriendRequest: ok,
    rejectFriendRequest: ok,
    removeFriend: ok,
    loadFriendChat: vi.fn(async (id: unknown) => ({ friendship_id: 100 + Number(id), friend_user: friend(Number(id)), messages: [], next_cursor: null })),
    sendFriendChatMessage: vi.fn(async () => ({ ok: false as const, code: 'empty_message' })),
  } satisfies SocialCalls;
}

let container: HTMLDivElement;
let root: Root;

function overlayProps(over: Partial<PanelOverlayProps>): PanelOverlayProps {
  const base = {
    config: { ...defaultAppConfig(), language: 'en' },
    networkOnline: true,
    cloudConfigured: true,
    cloudAuthState: { authenticated: true, mode: 'password', username: 'me', user_id: 42 },
    input: '',
    attachments: [],
    leaderboard: [],
    onInputChange: () => {},
    onRemoveAttachment: () => {},
    onRefreshLeaderboard: () => {},
    showNotice: () => {},
    onCloseOverlay: () => {},
    ...over,
  };
  return base as unknown as PanelOverlayProps;
}

async function render(p: PanelOverlayProps) {
  await act(async () => root.render(<SocialOverlay {...p} />));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

const buttons = (text: string) => Array.from(container.querySelectorAll('button')).filter((b) => b.textContent === text);
async function press(button: HTMLButtonElement | undefined) {
  await act(async () => {
    button!.click();
    await vi.advanceTimersByTimeAsync(0);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the social overlay', () => {
  it('refuses to open without a cloud or a sign-in, with the reason on the notice line', async () => {
    const cases: Array<[Partial<PanelOverlayProps>, string]> = [
      [{ cloudConfigured: false }, 'Cloud is not enabled yet, so social features are unavailable.'],
      [
        { cloudAuthState: { authenticated: false, mode: null, username: null, user_id: null } },
        'Please login to your cloud account first to find friends and chat with other Kivoro users.',
      ],
    ];
    for (const [over, notice] of cases) {
      const showNotice = vi.fn();
      const onCloseOverlay = vi.fn();
      const social = fakeSocial();
      await render(overlayProps({ ...over, social, showNotice, onCloseOverlay }));
      expect(showNotice).toHaveBeenCalledWith(notice);
      expect(onCloseOverlay).toHaveBeenCalled();
      expect(social.fetchSocialSnapshot).not.toHaveBeenCalled();
    }
  });

  it('polls the snapshot, keeps five friend tabs and drops the oldest for a sixth', async () => {
    const social = fakeSocial();
    await render(overlayProps({ social }));
    expect(social.fetchSocialSnapshot).toHaveBeenCalledWith({ online_limit: 120, friend_limit: 200, request_limit: 150, activity_limit: 180 });
    expect(social.pingPresence).toHaveBeenCalled();
    await press(buttons('Friends (6)')[0]);
    for (let id = 1; id <= 6; id += 1) {
      if (id > 1) await press(buttons('Kivoro Social')[0]);
      await press(buttons('Open')[id - 1]);
    }
    const tabs = Array.from(container.querySelectorAll('[data-testid="kivoro-friend-tab"]')).map((t) => t.textContent);
    expect(tabs).toEqual(['F2×', 'F3×', 'F4×', 'F5×', 'F6×']);
    expect(social.loadFriendChat).toHaveBeenLastCalledWith(6, { limit: 80 });
    const calls = social.fetchSocialSnapshot.mock.calls.length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(15_000);
    });
    expect(social.fetchSocialSnapshot.mock.calls.length).toBeGreaterThan(calls);
  });

  it('removing the selected friend goes back to the pet thread; a failed send shows its error', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const showNotice = vi.fn();
    const onCloseOverlay = vi.fn();
    const social = fakeSocial([friend(1)]);
    await render(overlayProps({ social, showNotice, onCloseOverlay, input: 'hello' }));
    await press(buttons('Friends (1)')[0]);
    await press(buttons('Open')[0]);
    expect(container.querySelector('[data-testid="kivoro-friend-thread"]')).not.toBeNull();
    await act(async () => {
      container.querySelector('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(social.sendFriendChatMessage).toHaveBeenCalledWith(1, 'hello', []);
    expect(showNotice).toHaveBeenLastCalledWith('Social action failed. Please try again.');

    await press(buttons('Kivoro Social')[0]);
    await press(buttons('Remove')[0]);
    expect(window.confirm).toHaveBeenCalledWith('Remove this friend from your friend list?');
    expect(social.removeFriend).toHaveBeenCalledWith(1);
    expect(showNotice).toHaveBeenCalledWith('Friend removed.');
    // Closing the social view now shows the pet thread: the overlay closes.
    await press(buttons('Close')[0]);
    expect(onCloseOverlay).toHaveBeenCalled();
  });
});
