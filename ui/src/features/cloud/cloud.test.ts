import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppConfig, BexoProfile, ChatMessage, WindowSettings } from '../../types/records';
import { defaultAppConfig } from '../../types/defaults';
import { cloudAccountStatus, loginCloudAccount, logoutCloudAccount, registerCloudAccount, resetCloudAccount } from './account';
import { setCloudSettings } from './cloudSettings';
import { KEYS } from './cloudStorage';
import { lastPushedId, pullCloudState, pushCloudState } from './cloudSync';
import { resetSessionMemory } from './sessionStore';
import { fetchLeaderboard, fetchSocialSnapshot, loadFriendChat, pingPresence, sendFriendChatMessage } from './social';
import { submitFeedback } from './telemetry';

type Reply = { status?: number; body?: unknown; raw?: string; hang?: boolean };
type Route = (body: Record<string, unknown> | null, headers: Record<string, string>) => Reply;

interface Seen {
  method: string;
  path: string;
  body: Record<string, unknown> | null;
  headers: Record<string, string>;
}

const BASE = 'https://cloud.test/api';
const TOKEN = 'tok-0123456789abcdef';
let seen: Seen[] = [];
let routes: Record<string, Route | Route[]> = {};

function fakeFetch(url: string, init: RequestInit = {}): Promise<Response> {
  const path = url.slice(BASE.length);
  const method = init.method ?? 'GET';
  const body = typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null;
  const headers = init.headers as Record<string, string>;
  seen.push({ method, path, body, headers });
  const key = `${method} ${path.split('?')[0]}`;
  let route = routes[key];
  if (Array.isArray(route)) route = route.length > 1 ? route.shift()! : route[0];
  const reply: Reply = route ? route(body, headers) : { status: 404, body: { ok: false } };
  if (reply.hang) {
    return new Promise((_, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
  }
  return Promise.resolve(new Response(reply.raw ?? JSON.stringify(reply.body ?? { ok: true, data: {} }), { status: reply.status ?? 200 }));
}

const ok = (data: unknown): Reply => ({ body: { ok: true, data } });
const upsert = (id = 7, token = TOKEN): Route => () => ok({ id, session: { token, user_id: id } });

const config: AppConfig = { ...defaultAppConfig(), language: 'en', user_name: 'Ana', poddo_name: 'Bex', onboarding_completed: true };
const settings: WindowSettings = { position_x: 10.4, position_y: 20.6, width: 240, height: 240, always_on_top: true, scale: 1, opacity: 1, updated_at: '' };
const profile = { created_at: '2026-01-01T00:00:00Z', mood: 'happy', hunger: 50, energy: 60, level: 2, level_xp: 5, bond_level: 30.4, conversation_count: 3, active_days: 2, milestone_data: [], last_seen_at: '2026-01-02T00:00:00Z' } as unknown as BexoProfile;

function messages(n: number, userEvery: (i: number) => boolean, from = 1): ChatMessage[] {
  return Array.from({ length: n }, (_, i) => ({ id: from + i, role: userEvery(i) ? 'user' : 'assistant', content: `m${from + i}`, emotion: 'idle', created_at: '' }));
}

function storeSession(session: Record<string, unknown>): void {
  localStorage.setItem(KEYS.session, JSON.stringify(session));
}

const paths = () => seen.map((s) => `${s.method} ${s.path.split('?')[0]}`);

beforeEach(() => {
  localStorage.clear();
  resetSessionMemory();
  seen = [];
  routes = {};
  setCloudSettings({ baseUrl: `${BASE}//`, apiKey: 'key12345' });
  vi.stubGlobal('fetch', vi.fn(fakeFetch));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
});

afterEach(() => {
  setCloudSettings(null);
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('not configured', () => {
  it('answers every operation at once without a request', async () => {
    setCloudSettings({ baseUrl: '', apiKey: '' });
    expect(await pullCloudState(config)).toBeNull();
    await pushCloudState({ config, settings, profile, messages: messages(3, () => true) });
    expect(await fetchLeaderboard()).toEqual([]);
    expect(await pingPresence(config)).toBe(false);
    expect(await fetchSocialSnapshot(config)).toBeNull();
    expect(await sendFriendChatMessage(config, 3, 'hi')).toEqual({ ok: false, code: 'cloud_not_configured' });
    expect(await registerCloudAccount({ username: 'anna', password: 'password1' })).toEqual({ ok: false, code: 'cloud_not_configured' });
    expect(await submitFeedback({ user_name: null, companion_name: 'K', language: 'en', category: 'bug', message: 'long enough' })).toBe(false);
    expect(seen).toEqual([]);
  });
});

describe('account', () => {
  it('checks user names and passwords before any request and sends the name trimmed and lower-cased', async () => {
    for (const [username, password, code] of [
      ['ab', 'password1', 'invalid_username'],
      ['an na', 'password1', 'invalid_username'],
      ['anna', '1234567', 'invalid_password'],
    ]) {
      expect(await registerCloudAccount({ username, password })).toEqual({ ok: false, code });
    }
    expect(seen).toEqual([]);
    routes['POST /v1/auth/register'] = upsert(9);
    expect(await registerCloudAccount({ username: '  Ana.B_1 ', password: 'password1', language: 'en' })).toEqual({ ok: true, username: 'ana.b_1' });
    expect(seen[0].body).toMatchObject({ username: 'ana.b_1', preferred_language: 'en', name: 'ana.b_1', user_alias: null });
    expect(seen[0].headers['x-api-key']).toBe('key12345');
    expect(await cloudAccountStatus()).toEqual({ authenticated: true, mode: 'password', username: 'ana.b_1', user_id: 9 });
  });

  it('turns each kind of failed reply into its code', async () => {
    const cases: Array<[Reply, string]> = [
      [{ status: 409, body: { ok: false } }, 'username_taken'],
      [{ status: 400, body: { ok: false } }, 'validation_error'],
      [{ status: 401, body: { ok: false } }, 'invalid_credentials'],
      [{ status: 500, body: { ok: false } }, 'auth_failed'],
      [{ raw: '<html>gateway</html>' }, 'auth_failed'],
      [{ raw: '{"ok":true,"data":{"id":' }, 'auth_failed'],
      [ok({ id: 3 }), 'auth_failed'],
    ];
    for (const [reply, code] of cases) {
      routes['POST /v1/auth/register'] = () => reply;
      expect(await registerCloudAccount({ username: 'anna', password: 'password1' })).toEqual({ ok: false, code });
    }
    routes['POST /v1/auth/login'] = () => ok({ id: 3 });
    expect(await loginCloudAccount({ username: 'anna', password: 'password1' })).toEqual({ ok: false, code: 'invalid_credentials' });
  });

  it('keeps to the session record rules', async () => {
    storeSession({ userId: '7', token: 'x'.repeat(15), clientId: 'c' });
    expect((await cloudAccountStatus(config)).authenticated).toBe(false);
    storeSession({ userId: 7, token: 'x'.repeat(16), clientId: 'c' });
    expect((await cloudAccountStatus(config)).user_id).toBe(7);
    // Another e-mail than the implicit one, no account: absent, so the next pull makes one.
    storeSession({ userId: 7, token: TOKEN, clientId: 'c', email: 'someone@else' });
    expect((await cloudAccountStatus(config)).authenticated).toBe(false);
    routes['POST /v1/users/upsert'] = upsert(8);
    routes['GET /v1/state/8'] = () => ok({ progress: { level: 4.6 } });
    expect(await pullCloudState(config)).toEqual({ config: {}, settings: {}, profile: { level: 5 } });
    expect(paths()).toEqual(['POST /v1/users/upsert', 'GET /v1/state/8']);
    expect(seen[1].headers['x-user-id']).toBe('8');
    expect(seen[1].headers['x-user-session']).toBe(TOKEN);
  });

  it('keeps the implicit e-mail when the user name changes', async () => {
    routes['POST /v1/users/upsert'] = upsert(8);
    routes['GET /v1/state/8'] = () => ok({ user: { name: 'Ana' } });
    await pullCloudState(config);
    const email = localStorage.getItem(KEYS.email);
    expect(email).toMatch(/^ana\.[a-z0-9]{12}@/);
    await pullCloudState({ ...config, user_name: 'Bob' });
    expect(localStorage.getItem(KEYS.email)).toBe(email);
    expect(paths().filter((p) => p === 'POST /v1/users/upsert')).toHaveLength(1);
  });

  it('makes no implicit account after an explicit logout', async () => {
    routes['POST /v1/auth/login'] = upsert(5);
    await loginCloudAccount({ username: 'anna', password: 'password1' });
    await logoutCloudAccount(config);
    expect(paths()).toContain('POST /v1/auth/logout');
    seen = [];
    expect(await pullCloudState(config)).toBeNull();
    await pushCloudState({ config, settings, profile, messages: [] });
    expect(seen).toEqual([]);
  });

  it('reports a reset as done only when the cloud confirms it', async () => {
    const cases: Array<[Reply, { ok: boolean; code?: string }]> = [
      [ok({}), { ok: true }],
      [{ status: 401, body: { ok: false } }, { ok: false, code: 'auth_invalid' }],
      [{ body: { ok: false, error: 'busy' } }, { ok: false, code: 'busy' }],
      [{ status: 500, body: {} }, { ok: false, code: 'transport_error' }],
      [{ raw: '<html>' }, { ok: false, code: 'reset_failed' }],
    ];
    for (const [reply, expected] of cases) {
      storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
      localStorage.setItem(KEYS.lastMessageId, '7:12');
      routes['POST /v1/auth/reset-account'] = () => reply;
      expect(await resetCloudAccount(null)).toEqual(expected);
      expect(localStorage.getItem(KEYS.session)).toBeNull();
      expect(localStorage.getItem(KEYS.lastMessageId)).toBeNull();
    }
  });
});

describe('push', () => {
  beforeEach(() => {
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    routes['POST /v1/state/sync'] = () => ok({ pet_id: 3 });
    routes['POST /v1/memories'] = () => ok({});
    routes['POST /v1/conversation-summaries'] = () => ok({});
  });

  it('sends the last 4 user messages as memories and the last 8 as one summary, then only the state', async () => {
    const list = messages(10, (i) => i < 6);
    await pushCloudState({ config, settings, profile, messages: list });
    const memories = seen.filter((s) => s.path === '/v1/memories').map((s) => s.body?.content);
    expect(memories).toEqual(['m3', 'm4', 'm5', 'm6']);
    const summary = seen.find((s) => s.path === '/v1/conversation-summaries')!.body!;
    expect(summary.summary).toBe(['Ana: m3', 'Ana: m4', 'Ana: m5', 'Ana: m6', 'Bex: m7', 'Bex: m8', 'Bex: m9', 'Bex: m10'].join('\n'));
    expect(summary.pet_id).toBe(3);
    const state = seen[0].body!;
    expect(state.settings).toMatchObject({ position_x: 10, position_y: 21, volume: 100, tts_enabled: !config.muted });
    expect(state.profile).toMatchObject({ bond_points: 30, last_seen_at: '2026-01-02T00:00:00Z' });
    expect(state.profile).not.toHaveProperty('milestone_data');
    expect(lastPushedId(7)).toBe(10);
    seen = [];
    await pushCloudState({ config, settings, profile, messages: list });
    expect(paths()).toEqual(['POST /v1/state/sync']);
  });

  it('keeps the last pushed id per account', async () => {
    await pushCloudState({ config, settings, profile, messages: messages(3, () => true) });
    expect(lastPushedId(7)).toBe(3);
    expect(lastPushedId(8)).toBe(0);
    storeSession({ userId: 8, token: TOKEN, clientId: 'c' });
    seen = [];
    await pushCloudState({ config, settings, profile, messages: messages(3, () => true) });
    expect(seen.filter((s) => s.path === '/v1/memories')).toHaveLength(3);
  });

  it("sends the stored turns in the core's order, once each, and never the page's own turns", async () => {
    const clock = 1_765_000_000_000;
    const turn = (id: number, role: string, content: string, local?: boolean): ChatMessage => ({ id, role, content, emotion: 'idle', created_at: '', ...(local ? { local } : {}) });
    // The page's list: a busy reply it answered itself, then the stored turns in arrival order.
    const list = [turn(clock, 'user', 'are you eating?', true), turn(clock + 1, 'assistant', 'nom', true), turn(12, 'assistant', 'reply'), turn(11, 'user', 'hi'), turn(13, 'assistant', 'fed')];
    await pushCloudState({ config, settings, profile, messages: list });
    expect(seen.filter((s) => s.path === '/v1/memories').map((s) => s.body?.content)).toEqual(['hi']);
    expect(seen.find((s) => s.path === '/v1/conversation-summaries')!.body!.summary).toBe('Ana: hi\nBex: reply\nBex: fed');
    expect(lastPushedId(7)).toBe(13);
    seen = [];
    await pushCloudState({ config, settings, profile, messages: [...list, turn(14, 'assistant', 'next')] });
    expect(seen.find((s) => s.path === '/v1/conversation-summaries')!.body!.summary).toBe('Bex: next');
  });

  it('starts an account over when its last pushed id is above the newest stored turn', async () => {
    const cases: Array<[string, string[], string]> = [
      // A page clock stored by an older page: unreadable.
      ['7:1765000000000', ['m1', 'm2', 'm3'], '7:3'],
      ['7:4', ['m1', 'm2', 'm3'], '7:3'],
      ['7:2', ['m3'], '7:3'],
      ['7:3', [], '7:3'],
    ];
    for (const [stored, sent, after] of cases) {
      localStorage.setItem(KEYS.lastMessageId, stored);
      seen = [];
      await pushCloudState({ config, settings, profile, messages: messages(3, () => true) });
      expect(seen.filter((s) => s.path === '/v1/memories').map((s) => s.body?.content)).toEqual(sent);
      expect(localStorage.getItem(KEYS.lastMessageId)).toBe(after);
    }
  });

  it('leaves the last pushed id when sending the messages fails', async () => {
    routes['POST /v1/conversation-summaries'] = () => ({ status: 500, body: {} });
    await pushCloudState({ config, settings, profile, messages: messages(2, () => true) });
    expect(lastPushedId(7)).toBe(0);
  });

  it('falls back to the older calls and repeats a refused progress call without last_seen_at', async () => {
    routes['POST /v1/state/sync'] = () => ({ status: 500, body: {} });
    routes['POST /v1/pets/upsert'] = () => ok({ id: 4 });
    routes['POST /v1/settings/upsert'] = () => ok({});
    routes['POST /v1/pet-progress/upsert'] = [() => ({ status: 400, body: {} }), () => ok({})];
    await pushCloudState({ config, settings, profile, messages: [] });
    expect(paths()).toEqual(['POST /v1/state/sync', 'POST /v1/pets/upsert', 'POST /v1/settings/upsert', 'POST /v1/pet-progress/upsert', 'POST /v1/pet-progress/upsert']);
    const [first, second] = seen.filter((s) => s.path === '/v1/pet-progress/upsert');
    expect(first.body).toHaveProperty('last_seen_at');
    expect(second.body).not.toHaveProperty('last_seen_at');
    expect(second.body).toMatchObject({ pet_id: 4, milestone_data: { avatar_seed: '2026-01-01T00:00:00Z', milestones: [] } });
  });
});

describe('pull', () => {
  it('removes the session after a 401 and tries once more with a fresh one', async () => {
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    routes['GET /v1/state/7'] = () => ({ status: 401, body: {} });
    routes['POST /v1/users/upsert'] = upsert(9, 'fresh-token-0123456');
    routes['GET /v1/state/9'] = () => ok({ pet: { custom_pet_name: ' Bex ', voice_type: 'ROBOT_M1', personality_type: 'odd' } });
    expect(await pullCloudState(config)).toEqual({ config: { poddo_name: 'Bex', voice_profile: 'robot_m1', personality_style: 'balance' }, settings: {}, profile: {} });
    expect(paths()).toEqual(['GET /v1/state/7', 'POST /v1/users/upsert', 'GET /v1/state/9']);
  });

  it('answers null for replies it cannot use, and a hung service ends with the time-out', async () => {
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    for (const reply of [{ status: 500, body: {} }, { raw: '<html>' }, { raw: '{"ok":tr' }, ok({}), { body: { ok: false } }] as Reply[]) {
      routes['GET /v1/state/7'] = () => reply;
      expect(await pullCloudState(config)).toBeNull();
    }
    vi.useFakeTimers();
    routes['GET /v1/state/7'] = () => ({ hang: true });
    const pending = pullCloudState(config);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await pending).toBeNull();
  });

  it('gives a password account that got a 401 no implicit session', async () => {
    routes['POST /v1/auth/login'] = upsert(5);
    await loginCloudAccount({ username: 'anna', password: 'password1' });
    routes['GET /v1/state/5'] = () => ({ status: 401, body: {} });
    seen = [];
    expect(await pullCloudState(config)).toBeNull();
    expect(paths()).toEqual(['GET /v1/state/5']);
    expect((await cloudAccountStatus(config)).authenticated).toBe(false);
  });
});

describe('social', () => {
  beforeEach(() => storeSession({ userId: 7, token: TOKEN, clientId: 'c' }));

  it('sends at most 4 attachments and no preview above 220,000 characters', async () => {
    routes['POST /v1/social/chat/3/send'] = () => ok({ id: 1, sender_user_id: 7, message_text: 'hi', created_at: 'now' });
    const attachment = (i: number, preview: string) => ({ id: `a${i}`, name: `f${i}`, kind: 'image', mime_type: 'image/png', size_bytes: 40_000_000, preview_image_data_url: preview });
    const list = [attachment(0, 'x'.repeat(220_001)), attachment(1, 'y'.repeat(220_000)), ...[2, 3, 4, 5].map((i) => attachment(i, 'z'))];
    const result = await sendFriendChatMessage(config, 3, '  hi  ', list);
    expect(result.ok).toBe(true);
    const sent = seen[0].body!.attachments as Array<Record<string, unknown>>;
    expect(sent.map((a) => a.id)).toEqual(['a0', 'a1', 'a2', 'a3']);
    expect(sent[0].preview_image_data_url).toBeNull();
    expect((sent[1].preview_image_data_url as string).length).toBe(220_000);
    expect(sent[0].size_bytes).toBe(33_554_432);
    expect(seen[0].body!.message).toBe('hi');
    expect(await sendFriendChatMessage(config, 3, '   ', [])).toEqual({ ok: false, code: 'empty_message' });
    expect(await sendFriendChatMessage(config, 0, 'hi')).toEqual({ ok: false, code: 'invalid_friend_user_id' });
  });

  it('maps failures to their codes and drops the session on a 401', async () => {
    for (const [status, code] of [[403, 'forbidden'], [404, 'not_found'], [409, 'conflict'], [400, 'bad_request'], [500, 'request_failed'], [401, 'auth_invalid']] as const) {
      routes['POST /v1/social/chat/3/send'] = () => ({ status, body: {} });
      expect(await sendFriendChatMessage(config, 3, 'hi')).toEqual({ ok: false, code });
    }
    expect(localStorage.getItem(KEYS.session)).toBeNull();
  });

  it('reads a friend chat and drops invalid messages and attachments', async () => {
    routes['GET /v1/social/chat/3'] = () =>
      ok({
        friendship_id: 11,
        friend_user: { user_id: 3, user_name: ' Bo ' },
        next_cursor: -1,
        messages: [
          { id: 1, sender_user_id: 3, message_text: ' hey ', created_at: 't' },
          { id: 2, sender_user_id: 3, message_text: '', created_at: 't', attachments: [{ name: 'x', kind: 'audio', mime_type: 'a/b', size_bytes: 1 }] },
          { id: 3, sender_user_id: 3, created_at: 't', attachments: [{ name: 'p.png', kind: 'image', mime_type: 'image/png', size_bytes: 10.4 }] },
          { id: 4, sender_user_id: 3, message_text: 'no time' },
        ],
      });
    const chat = await loadFriendChat(config, 3, { limit: 500, cursor: 9 });
    expect(seen[0].path).toBe('/v1/social/chat/3?limit=120&cursor=9');
    expect(chat!.friend_user).toMatchObject({ user_id: 3, user_name: 'Bo', friendship_id: 11, bond_points: 20, accepted_at: null });
    expect(chat!.messages.map((m) => m.id)).toEqual([1, 3]);
    expect(chat!.messages[1].attachments[0]).toMatchObject({ id: 'social-3-0', size_bytes: 10 });
    expect(chat!.next_cursor).toBeNull();
  });
});

describe('leaderboard', () => {
  it('clamps the limit, sends no session and fills every missing field', async () => {
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    routes['GET /v1/leaderboard'] = () => ok([{ rank: 2, level: 12 }, {}, { rank: 1, user_name: 'A', tier: 7, bond_points: 300 }]);
    const entries = await fetchLeaderboard(1);
    expect(seen[0].path).toBe('/v1/leaderboard?limit=3');
    expect(seen[0].headers).not.toHaveProperty('x-user-id');
    expect(entries.map((e) => [e.rank, e.tier, e.bond_points])).toEqual([[1, 0, 0], [1, 7, 100], [2, 2, 0]]);
    expect(entries[0]).toMatchObject({ user_id: 1, user_name: 'User', companion_name: 'Kivoro', avatar_theme: 'neon', level: 1, active_days: 1, last_seen_at: null });
    await fetchLeaderboard(500);
    expect(seen[1].path).toBe('/v1/leaderboard?limit=100');
    routes['GET /v1/leaderboard'] = () => ok({ not: 'a list' });
    expect(await fetchLeaderboard()).toEqual([]);
  });
});

describe('inside the shell', () => {
  function installShell(store: { value: string | null; broken?: boolean }) {
    const calls: string[] = [];
    (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__ = {
      invoke: async (name: string, args: { value?: string }) => {
        calls.push(name);
        if (store.broken) throw new Error('the credential store is not available');
        if (name === 'plugin:credentials|get') return store.value;
        if (name === 'plugin:credentials|set') store.value = args.value ?? null;
        if (name === 'plugin:credentials|delete') store.value = null;
        return null;
      },
      listen: async () => () => {},
    };
    return calls;
  }

  it('moves a session found in page storage into the credential store', async () => {
    const store = { value: null as string | null };
    installShell(store);
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    expect((await cloudAccountStatus()).user_id).toBe(7);
    expect(localStorage.getItem(KEYS.session)).toBeNull();
    expect(JSON.parse(store.value!).userId).toBe(7);
  });

  it('is signed out when the credential store cannot be used, and keeps nothing in page storage', async () => {
    installShell({ value: null, broken: true });
    storeSession({ userId: 7, token: TOKEN, clientId: 'c' });
    expect((await cloudAccountStatus()).authenticated).toBe(false);
    expect(localStorage.getItem(KEYS.session)).toBeNull();
    routes['POST /v1/auth/login'] = upsert(5);
    expect(await loginCloudAccount({ username: 'anna', password: 'password1' })).toEqual({ ok: false, code: 'auth_failed' });
    expect(localStorage.getItem(KEYS.session)).toBeNull();
    seen = [];
    expect(await pullCloudState(config)).toBeNull();
    expect(seen).toEqual([]);
  });
});
