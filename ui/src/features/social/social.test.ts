import { describe, expect, it } from 'vitest';
import { friendIdOf, nextFriendTabs, NO_FRIEND_TABS, type FriendTabEvent, type FriendTabs } from './friendTabs';
import {
  keepLastMessages,
  matchesLeaderboard,
  pageOf,
  socialActivityText,
  socialAvatarMood,
  socialErrorText,
} from './socialRules';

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

  it('keeps pages and friend messages within their limits', () => {
    expect(pageOf([], 4, 8)).toEqual({ items: [], page: 1, pages: 1 });
    expect(pageOf(Array.from({ length: 17 }, (_, i) => i), 9, 8)).toEqual({ items: [16], page: 3, pages: 3 });
    expect(keepLastMessages(Array.from({ length: 301 }, (_, i) => i))).toHaveLength(300);
    expect(keepLastMessages(Array.from({ length: 301 }, (_, i) => i))[0]).toBe(1);
  });
});

describe('friend tabs', () => {
  const open = (...ids: number[]): FriendTabEvent[] => ids.map((id) => ({ kind: 'open', id }));
  const cases: Array<{ name: string; events: FriendTabEvent[]; after: FriendTabs }> = [
    { name: 'a new friend is appended and active', events: open(1, 2), after: { tabs: [1, 2], active: 2 } },
    { name: 'an open friend is only made active', events: open(1, 2, 3, 4, 5, 3), after: { tabs: [1, 2, 3, 4, 5], active: 3 } },
    { name: 'a sixth friend drops the oldest friend tab', events: open(1, 2, 3, 4, 5, 6), after: { tabs: [2, 3, 4, 5, 6], active: 6 } },
    { name: 'a seventh drops the next oldest', events: open(1, 2, 3, 4, 5, 6, 7), after: { tabs: [3, 4, 5, 6, 7], active: 7 } },
    { name: 'selecting a tab makes it active', events: [...open(1, 2), { kind: 'select', id: 1 }], after: { tabs: [1, 2], active: 1 } },
    { name: 'selecting a closed tab changes nothing', events: [...open(1), { kind: 'select', id: 9 }], after: { tabs: [1], active: 1 } },
    { name: 'closing the active tab returns to the pet', events: [...open(1, 2), { kind: 'close', id: 2 }], after: { tabs: [1], active: null } },
    { name: 'closing another tab keeps the active one', events: [...open(1, 2), { kind: 'close', id: 1 }], after: { tabs: [2], active: 2 } },
    { name: 'the pet tab keeps the friend tabs', events: [...open(1), { kind: 'pet' }], after: { tabs: [1], active: null } },
    {
      name: 'a friend gone from the list loses the selection but keeps the tab',
      events: [...open(1, 2), { kind: 'friends', ids: [1] }],
      after: { tabs: [1, 2], active: null },
    },
    { name: 'a friend still listed stays selected', events: [...open(1, 2), { kind: 'friends', ids: [2, 3] }], after: { tabs: [1, 2], active: 2 } },
  ];
  it.each(cases)('$name', ({ events, after }) => {
    expect(events.reduce(nextFriendTabs, NO_FRIEND_TABS)).toEqual(after);
  });

  it('takes only a positive whole number as a friend id', () => {
    const cases: Array<[unknown, number | null]> = [[7, 7], ['7', 7], [0, null], [-2, null], [1.5, null], ['x', null], ['', null], [null, null], [Number.NaN, null]];
    for (const [value, id] of cases) expect(friendIdOf(value), String(value)).toBe(id);
  });
});
