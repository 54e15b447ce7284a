import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loginCloudAccount } from './account';
import { MAX_REPLY_BYTES, REQUEST_TIMEOUT_MS } from './cloudRequest';
import { setCloudSettings } from './cloudSettings';
import { KEYS } from './cloudStorage';
import { mapPulledState, pullCloudState } from './cloudSync';
import { resetSessionMemory } from './sessionStore';
import { fetchLeaderboard, fetchSocialSnapshot, loadFriendChat } from './social';
import { readActivity, readFriendChatMessage, readLeaderboardEntry, readSocialUser } from './socialReaders';
import { fetchCloudExperience } from './telemetry';

const BASE = 'https://cloud.test/api';
const TOKEN = 'tok-0123456789abcdef';
const MAX = 2_000_000_000;
const long = (n: number, c = 'x') => c.repeat(n);
const nested = (depth: number) => `${'['.repeat(depth)}${']'.repeat(depth)}`;

// A body streamed in chunks, counting what the client pulled and whether it hung up.
interface Stream {
  pulled: number;
  cancelled: boolean;
}

function streamed(chunks: Iterable<string>, stream: Stream, headers: Record<string, string> = {}): Response {
  const encoder = new TextEncoder();
  const it = chunks[Symbol.iterator]();
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      const next = it.next();
      if (next.done) controller.close();
      else {
        stream.pulled += 1;
        controller.enqueue(encoder.encode(next.value));
      }
    },
    cancel() {
      stream.cancelled = true;
    },
  });
  return new Response(body, { status: 200, headers });
}

// `count` blocks of 1 MiB after the opening of a reply.
function* megabytes(count: number): Generator<string> {
  yield '{"ok":true,"data":{"progress":{"level":3},"pad":"';
  for (let i = 0; i < count; i += 1) yield long(1024 * 1024);
  yield '"}}';
}

let reply: (path: string) => Response;

beforeEach(() => {
  localStorage.clear();
  resetSessionMemory();
  setCloudSettings({ baseUrl: BASE, apiKey: 'key12345' });
  localStorage.setItem(KEYS.session, JSON.stringify({ userId: 7, token: TOKEN, clientId: 'c' }));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.stubGlobal('fetch', vi.fn((url: string) => Promise.resolve(reply(url.slice(BASE.length)))));
});

afterEach(() => {
  setCloudSettings(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const okBody = (data: unknown) => new Response(JSON.stringify({ ok: true, data }), { status: 200 });

describe('reading a reply', () => {
  it('refuses a body above the limit and stops reading it, declared or not', async () => {
    const blocks = Math.ceil(MAX_REPLY_BYTES / (1024 * 1024)) + 8;
    const declared: Array<Record<string, string>> = [{}, { 'content-length': String(blocks * 1024 * 1024) }];
    for (const headers of declared) {
      const stream = { pulled: 0, cancelled: false };
      reply = () => streamed(megabytes(blocks), stream, headers);
      expect(await pullCloudState(null)).toBeNull();
      expect(stream.cancelled).toBe(true);
      expect(stream.pulled).toBeLessThanOrEqual(MAX_REPLY_BYTES / (1024 * 1024) + 2);
    }
    // Right at the limit it is read.
    const stream = { pulled: 0, cancelled: false };
    reply = () => streamed(megabytes(MAX_REPLY_BYTES / (1024 * 1024) - 1), stream);
    expect(await pullCloudState(null)).toEqual({ config: {}, settings: {}, profile: { level: 3 } });
  });

  it('gives up a body that never ends at the time-out', async () => {
    vi.useFakeTimers();
    const stream = { cancelled: false };
    // The opening of a list, then nothing more.
    reply = () =>
      new Response(
        new ReadableStream<Uint8Array>({
          start(controller) {
            controller.enqueue(new TextEncoder().encode('{"ok":true,"data":['));
          },
          cancel() {
            stream.cancelled = true;
          },
        }),
      );
    const pending = pullCloudState(null);
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    expect(await pending).toBeNull();
    expect(stream.cancelled).toBe(true);
    expect(console.warn).toHaveBeenCalledWith('Cloud restore skipped', expect.objectContaining({ message: 'cloud_reply_timeout' }));
  });

  it.each<[string, string]>([
    ['not JSON', '<html>'],
    ['cut short', '{"ok":true,"data":{"progress":'],
    ['null', 'null'],
    ['a list', '[{"ok":true}]'],
    ['a text', '"ok"'],
  ])('refuses a reply that is %s with a clear reason', async (_name, text) => {
    reply = () => new Response(text, { status: 200 });
    expect(await pullCloudState(null)).toBeNull();
    const [, error] = vi.mocked(console.warn).mock.calls.at(-1)!;
    expect((error as Error).message).toMatch(/^cloud_reply_(unreadable|not_a_record)$/);
  });
});

describe('pulled state', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['huge counters', { level: 1e308, level_xp: 1e308, total_conversations: 1e308, active_days: 1e308 }, { level: MAX, level_xp: MAX, conversation_count: MAX, active_days: MAX }],
    ['negative counters', { level: -4, level_xp: -1e308, total_conversations: -1, active_days: -3 }, { level: 1, level_xp: 0, conversation_count: 0, active_days: 1 }],
    ['meters out of range', { bond_points: -1e308, hunger: 1e308, energy: -5 }, { bond_level: 0, hunger: 100, energy: 0 }],
    ['numbers as texts, lists, records', { level: '99', level_xp: [5], hunger: { a: 1 }, energy: null, bond_points: true, active_days: 'NaN' }, {}],
    ['a mood that is no text and a time that is none', { mood: 7, last_seen_at: 'soon' }, {}],
    ['a long mood', { mood: `  ${long(40, 'a')} ` }, { mood: long(32, 'a') }],
  ])('progress: %s', (_name, progress, profile) => {
    expect(mapPulledState({ progress })).toEqual({ config: {}, settings: {}, profile });
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>, Record<string, unknown>]>([
    ['window numbers out of range', { scale: 1e308, opacity: -1, position_x: 1e308, position_y: -1e308 }, {}, { scale: 2.2, opacity: 0.35, position_x: 2_147_483_647, position_y: -2_147_483_648 }],
    ['window numbers in range', { scale: 0.8, opacity: 0.5, position_x: 10.6 }, {}, { scale: 0.8, opacity: 0.5, position_x: 11 }],
    ['values of the wrong kind', { volume: '50', scale: 'big', always_on_top: 'yes', auto_start: 1, input_device_id: {}, output_device_id: [] }, {}, {}],
    ['devices as null and blank', { input_device_id: null, output_device_id: '  ' }, { mic_input_device_id: null, speaker_output_device_id: null }, {}],
  ])('settings: %s', (_name, settings, config, window) => {
    expect(mapPulledState({ settings })).toEqual({ config, settings: window, profile: {} });
  });

  it('takes names cut to 36 characters and a language only from a text', () => {
    const name = `  ${long(30)}${long(10, 'y')}`;
    expect(mapPulledState({ user: { preferred_language: ['en'], user_alias: 7, name }, pet: { custom_pet_name: name } })?.config).toEqual({
      user_name: `${long(30)}${long(6, 'y')}`,
      poddo_name: `${long(30)}${long(6, 'y')}`,
    });
  });
});

describe('social readers', () => {
  const user = { user_id: 3 };

  it.each<[string, Record<string, unknown>, Record<string, unknown> | null]>([
    ['an id beyond the safe integers', { user_id: 2 ** 53 + 2 }, null],
    ['an id of 1e308', { user_id: 1e308 }, null],
    ['an id as decimal text', { user_id: '12' }, { user_id: 12 }],
    ['counters out of range', { ...user, level: 1e308, level_xp: -5, active_days: 1e308, bond_points: 1e308 }, { level: MAX, level_xp: 0, active_days: MAX, bond_points: 100 }],
    ['long texts', { ...user, user_name: long(100), companion_name: long(100), username: long(200), last_seen_at: long(200) }, { user_name: long(36), companion_name: long(36), username: long(64), last_seen_at: long(64) }],
    ['texts of the wrong kind', { ...user, user_name: ['A'], companion_name: {}, username: 5, is_online: 'true', friendship_id: 1e308 }, { user_name: 'User', companion_name: 'Kivoro', username: null, is_online: false, friendship_id: null }],
  ])('a social user with %s', (_name, given, expected) => {
    const read = readSocialUser(given);
    if (expected === null) expect(read).toBeNull();
    else expect(read).toMatchObject(expected);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['huge numbers', { rank: 1e308, user_id: 1e308, level: 1e308, tier: 1e308, bond_points: -1e308 }, { rank: MAX, user_id: Number.MAX_SAFE_INTEGER, level: MAX, tier: MAX, bond_points: 0 }],
    ['a negative tier', { tier: -1, level: 12 }, { tier: 0, level: 12 }],
    ['long texts', { user_name: long(90), avatar_theme: long(90), avatar_seed: long(90) }, { user_name: long(36), avatar_theme: long(64), avatar_seed: long(64) }],
  ])('a leaderboard entry with %s', (_name, given, expected) => {
    expect(readLeaderboardEntry(given)).toMatchObject(expected);
  });

  it('holds a friend message to its lengths and at most 4 attachments', () => {
    const attachment = (i: number) => ({ name: `${i}${long(300)}`, kind: 'image', mime_type: 'image/png', size_bytes: 1e308, text_excerpt: long(900), preview_image_data_url: 'data:image/png;base64,AA', video_width: -5, video_height: 1e308, video_duration_sec: 1e308 });
    const read = readFriendChatMessage({ id: 1, sender_user_id: 3, created_at: long(90), message_text: long(40_000), attachments: [1, 2, 3, 4, 5, 6].map(attachment) })!;
    expect(read.message_text).toHaveLength(32_000);
    expect(read.created_at).toHaveLength(64);
    expect(read.attachments).toHaveLength(4);
    expect(read.attachments[0]).toMatchObject({ size_bytes: 33_554_432, video_width: 0, video_height: 100_000, video_duration_sec: 86_400 });
    expect(read.attachments[0].name).toHaveLength(255);
    expect(read.attachments[0].text_excerpt).toHaveLength(800);
    const big = readFriendChatMessage({ id: 2, sender_user_id: 3, created_at: 't', attachments: [{ ...attachment(1), preview_image_data_url: `data:image/png;base64,${long(220_000)}` }] })!;
    expect(big.attachments[0].preview_image_data_url).toBeNull();
  });

  it('keeps only the plain values of an activity\'s metadata', () => {
    const metadata: Record<string, unknown> = { level: 4, mood: 'happy', text_en: long(500), deep: JSON.parse(nested(10_000)), list: [1], record: { a: 1 }, flag: true, bad: Number.NaN };
    for (let i = 0; i < 40; i += 1) metadata[`k${i}`] = i;
    const read = readActivity({ id: 1, user_id: 3, activity_type: 'feed', metadata })!;
    expect(Object.keys(read.metadata)).toHaveLength(32);
    expect(read.metadata).toMatchObject({ level: 4, mood: 'happy', flag: true });
    expect(read.metadata.text_en).toHaveLength(400);
    for (const key of ['deep', 'list', 'record', 'bad']) expect(read.metadata).not.toHaveProperty(key);
  });

  it('reads no more entries than it asked for', async () => {
    const many = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1, user_id: i + 1, friendship_id: i + 1, request_id: i + 1, rank: i + 1, sender_user_id: 3, message_text: 'hi', created_at: 't' }));
    reply = (path) => {
      if (path.startsWith('/v1/social/requests')) return okBody({ incoming: many(5_000), outgoing: many(5_000) });
      if (path.startsWith('/v1/social/chat/')) return okBody({ friendship_id: 4, friend_user: { user_id: 3 }, messages: many(5_000) });
      return okBody(many(5_000));
    };
    const snapshot = (await fetchSocialSnapshot(null, { online_limit: 10, friend_limit: 11, request_limit: 12, activity_limit: 13 }))!;
    expect([snapshot.online_users.length, snapshot.friends.length, snapshot.incoming_requests.length, snapshot.outgoing_requests.length, snapshot.activities.length]).toEqual([10, 11, 12, 12, 13]);
    expect((await loadFriendChat(null, 3, { limit: 40 }))!.messages).toHaveLength(40);
    expect(await fetchLeaderboard(20)).toHaveLength(20);
  });
});

describe('experience', () => {
  it('keeps flags as plain values and patch notes as texts', async () => {
    reply = () =>
      okBody({
        feature_flags: { openai_enabled: false, tts_enabled: 'no', status_message_en: long(500), nested: { a: 1 } },
        patch_notes: [{ version: {}, title_en: ['x'], body_en: long(3_000), highlights_en: 'one', highlights_id: ['a', 7, long(200)] }, 'note', null, ...Array.from({ length: 50 }, () => ({}))],
      });
    const result = (await fetchCloudExperience('en', 8))!;
    expect(result.feature_flags).toEqual({ openai_enabled: false, tts_enabled: 'no', status_message_en: long(400) });
    // The first 8 asked for, the text and the null among them dropped.
    expect(result.patch_notes).toHaveLength(6);
    expect(result.patch_notes[0]).toEqual({ body_en: long(2_000), highlights_id: ['a', long(120)], highlights_en: [] });
  });
});

describe('sign-in replies', () => {
  it.each<[string, Record<string, unknown>, { ok: boolean; code?: string; username?: string }]>([
    ['a token with a line break', { id: 5, session: { token: 'tok-0123456789\nabcdef', user_id: 5 } }, { ok: false, code: 'invalid_credentials' }],
    ['a token too long for a header', { id: 5, session: { token: long(5_000), user_id: 5 } }, { ok: false, code: 'invalid_credentials' }],
    ['a user id beyond the safe integers', { id: 1e308, session: { token: TOKEN, user_id: 1e308 } }, { ok: false, code: 'auth_failed' }],
    ['a user name that is no user name', { id: 5, username: '<img src=x onerror=1>', session: { token: TOKEN, user_id: 5 } }, { ok: true, username: 'anna' }],
  ])('%s', async (_name, data, expected) => {
    localStorage.removeItem(KEYS.session);
    reply = () => okBody(data);
    expect(await loginCloudAccount({ username: 'anna', password: 'password1' })).toMatchObject(expected);
    if (!expected.ok) expect(localStorage.getItem(KEYS.session)).toBeNull();
  });
});
