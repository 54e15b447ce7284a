// A loopback stand-in for the cloud service, for tests only: accounts and sessions, the pet's
// state, usage reports, the leaderboard, the experience call and the social calls, answering
// {ok, data, error} the way the client reads them. CORS is answered as a real service would
// have to for a page of another origin (the app's page is kivoro://localhost): the preflight of
// the JSON content type and the x-api-key / x-user-* headers, and the allowed origin on every
// answer. `fail(match, kind, times)` makes chosen calls answer 401, 409, 500, an HTML page,
// truncated JSON, or never answer.
import http from 'node:http';

const ALLOWED_HEADERS = 'content-type, x-api-key, x-user-id, x-user-session';

// The app's page, and pages served from the loopback address on any port (browser-mode tests).
const pageOrigin = (origin) => origin === 'kivoro://localhost' || /^http:\/\/127\.0\.0\.1:\d+$/.test(origin);

export function startCloudServer({ apiKey = 'test-key', allowOrigin: allowed = pageOrigin } = {}) {
  const users = []; // {id, username, password, token, email, name, alias, language}
  const requests = []; // every request: {method, path, origin, headers, body}
  const preflights = []; // {path, origin, method, headers}
  const states = new Map(); // user id -> last /v1/state/sync body
  const faults = []; // {match, kind, times}
  const social = { friends: new Map(), requests: [], chats: new Map(), activity: [], online: new Set(), nextId: 1 };
  let nextUserId = 1;
  let nextToken = 1;
  const hanging = new Set();

  const tokenFor = () => `tok-${String(nextToken++).padStart(4, '0')}-${Math.random().toString(36).slice(2, 14).padEnd(12, 'x')}`;
  const publicUser = (u) => ({
    user_id: u.id,
    public_user_id: `pub-${u.id}`,
    username: u.username ?? null,
    user_name: u.alias || u.name || 'User',
    companion_name: states.get(u.id)?.companion?.custom_pet_name ?? 'Kivoro',
    level: states.get(u.id)?.profile?.level ?? 1,
    level_xp: states.get(u.id)?.profile?.level_xp ?? 0,
    bond_points: states.get(u.id)?.profile?.bond_points ?? 0,
    active_days: states.get(u.id)?.profile?.active_days ?? 1,
    is_online: social.online.has(u.id),
  });
  const sessionOf = (u) => ({ token: (u.token = tokenFor()), user_id: u.id });

  function allowOrigin(req, res) {
    const origin = req.headers.origin;
    if (origin && allowed(origin)) {
      res.setHeader('Access-Control-Allow-Origin', origin);
      res.setHeader('Vary', 'Origin');
    }
  }

  function send(res, status, body) {
    res.statusCode = status;
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(body));
  }
  const ok = (res, data = null) => send(res, 200, { ok: true, data, error: null });
  const refuse = (res, status, error) => send(res, status, { ok: false, data: null, error });

  function faultFor(method, path) {
    const f = faults.find((x) => x.times > 0 && (typeof x.match === 'string' ? `${method} ${path}`.includes(x.match) : x.match.test(`${method} ${path}`)));
    if (!f) return null;
    f.times -= 1;
    return f.kind;
  }

  function answerFault(kind, res) {
    if (kind === 'hang') {
      hanging.add(res);
      return;
    }
    if (kind === 'html') {
      res.statusCode = 200;
      res.setHeader('Content-Type', 'text/html');
      res.end('<!doctype html><title>Gateway</title><p>Service unavailable</p>');
      return;
    }
    if (kind === 'truncated') {
      res.statusCode = 200;
      res.setHeader('Content-Type', 'application/json');
      res.end('{"ok":true,"data":{"id":1,"sess');
      return;
    }
    refuse(res, Number(kind), `stub_${kind}`);
  }

  // The signed-in user of a request, or null (the request is then refused with 401).
  function sessionUser(req) {
    const id = Number(req.headers['x-user-id']);
    const token = req.headers['x-user-session'];
    const u = users.find((x) => x.id === id);
    return u && u.token && u.token === token ? u : null;
  }

  function route(method, path, query, body, req, res) {
    const user = () => sessionUser(req);
    const needUser = () => {
      const u = user();
      if (!u) refuse(res, 401, 'unauthorized');
      return u;
    };
    if (method === 'GET' && path === '/v1/auth/username-available') {
      const name = String(query.get('username') ?? '').toLowerCase();
      return ok(res, { available: !users.some((u) => u.username === name), username: name });
    }
    if (method === 'POST' && path === '/v1/auth/register') {
      if (users.some((u) => u.username === body.username)) return refuse(res, 409, 'username_taken');
      const u = { id: nextUserId++, username: body.username, password: body.password, name: body.name, alias: body.user_alias, language: body.preferred_language, email: null };
      users.push(u);
      return ok(res, { id: u.id, username: u.username, email: null, session: sessionOf(u) });
    }
    if (method === 'POST' && path === '/v1/auth/login') {
      const u = users.find((x) => x.username === body.username && x.password === body.password);
      if (!u) return refuse(res, 401, 'invalid_credentials');
      return ok(res, { id: u.id, username: u.username, preferred_language: u.language, user_alias: u.alias, name: u.name, session: sessionOf(u) });
    }
    if (method === 'POST' && path === '/v1/users/upsert') {
      let u = users.find((x) => x.email && x.email === body.email);
      if (!u) {
        u = { id: nextUserId++, username: null, password: null, name: body.name, alias: body.user_alias, language: body.preferred_language, email: body.email };
        users.push(u);
      }
      return ok(res, { id: u.id, session: sessionOf(u) });
    }
    if (method === 'POST' && path === '/v1/auth/logout') {
      const u = needUser();
      if (!u) return undefined;
      u.token = null;
      return ok(res, {});
    }
    if (method === 'POST' && path === '/v1/auth/reset-account') {
      const u = needUser();
      if (!u) return undefined;
      users.splice(users.indexOf(u), 1);
      states.delete(u.id);
      return ok(res, {});
    }
    if (method === 'GET' && path === '/v1/leaderboard') {
      const limit = Number(query.get('limit') ?? 20);
      const list = users.map(publicUser).sort((a, b) => b.level - a.level).slice(0, limit);
      return ok(res, list.map((e, i) => ({ ...e, rank: i + 1 })));
    }
    if (method === 'GET' && path === '/v1/experience') {
      return ok(res, { feature_flags: { openai_enabled: true, tts_enabled: true }, patch_notes: [] });
    }
    if (method === 'POST' && (path === '/v1/feedback' || path === '/v1/analytics/events')) return ok(res, {});

    // Everything below needs a session.
    const u = needUser();
    if (!u) return undefined;
    const stateMatch = path.match(/^\/v1\/state\/(\d+)$/);
    if (method === 'GET' && stateMatch) {
      const s = states.get(Number(stateMatch[1]));
      if (!s || Number(stateMatch[1]) !== u.id) return ok(res, {});
      return ok(res, {
        user: { preferred_language: s.config?.language, user_alias: s.config?.user_name, name: u.name },
        pet: { custom_pet_name: s.companion?.custom_pet_name, voice_type: s.companion?.voice_type, personality_type: s.companion?.personality_type },
        settings: s.settings,
        progress: { ...s.profile, total_conversations: s.profile?.conversation_count },
      });
    }
    if (method === 'POST' && path === '/v1/state/sync') {
      states.set(u.id, body);
      return ok(res, { pet_id: u.id });
    }
    if (method === 'POST' && ['/v1/pets/upsert', '/v1/settings/upsert', '/v1/pet-progress/upsert'].includes(path)) return ok(res, { id: u.id });
    if (method === 'POST' && ['/v1/memories', '/v1/conversation-summaries', '/v1/ai-usage/track'].includes(path)) return ok(res, {});

    if (method === 'POST' && path === '/v1/social/presence/ping') {
      social.online.add(u.id);
      return ok(res, {});
    }
    const relation = (other) => {
      if (social.friends.get(u.id)?.has(other.id)) return 'friends';
      if (social.requests.some((r) => r.from === u.id && r.to === other.id)) return 'pending_out';
      if (social.requests.some((r) => r.from === other.id && r.to === u.id)) return 'pending_in';
      return 'none';
    };
    if (method === 'GET' && path === '/v1/social/online-users') {
      const q = String(query.get('q') ?? '').toLowerCase();
      const list = users.filter((x) => x.id !== u.id && social.online.has(x.id)).map((x) => ({ ...publicUser(x), relation_status: relation(x) }));
      return ok(res, list.filter((x) => q === '' || String(x.username ?? '').includes(q)));
    }
    if (method === 'GET' && path === '/v1/social/friends') {
      const ids = [...(social.friends.get(u.id) ?? new Map()).entries()];
      return ok(res, ids.map(([id, friendship]) => ({ ...publicUser(users.find((x) => x.id === id)), friendship_id: friendship, relation_status: 'friends' })));
    }
    if (method === 'GET' && path === '/v1/social/requests') {
      const view = (r, otherId) => ({ ...publicUser(users.find((x) => x.id === otherId)), request_id: r.id, requested_at: r.at });
      return ok(res, {
        incoming: social.requests.filter((r) => r.to === u.id).map((r) => view(r, r.from)),
        outgoing: social.requests.filter((r) => r.from === u.id).map((r) => view(r, r.to)),
      });
    }
    if (method === 'GET' && path === '/v1/social/activity') return ok(res, social.activity);
    if (method === 'POST' && path === '/v1/social/activity') {
      social.activity.unshift({ id: social.nextId++, ...publicUser(u), activity_type: body.activity_type, metadata: body.metadata ?? {}, created_at: new Date().toISOString() });
      return ok(res, {});
    }
    if (method === 'POST' && path === '/v1/social/request') {
      const target = users.find((x) => x.id === body.target_user_id || (body.target_username && x.username === body.target_username));
      if (!target) return refuse(res, 404, 'not_found');
      const incoming = social.requests.find((r) => r.from === target.id && r.to === u.id);
      if (incoming) {
        befriend(u.id, target.id);
        social.requests.splice(social.requests.indexOf(incoming), 1);
        return ok(res, { relation_status: 'friends', auto_accepted: true });
      }
      social.requests.push({ id: social.nextId++, from: u.id, to: target.id, at: new Date().toISOString() });
      return ok(res, { relation_status: 'pending_out', auto_accepted: false });
    }
    const reqMatch = path.match(/^\/v1\/social\/request\/(\d+)\/(accept|reject)$/);
    if (method === 'POST' && reqMatch) {
      const r = social.requests.find((x) => x.id === Number(reqMatch[1]) && x.to === u.id);
      if (!r) return refuse(res, 404, 'not_found');
      social.requests.splice(social.requests.indexOf(r), 1);
      if (reqMatch[2] === 'accept') befriend(r.from, r.to);
      return ok(res, {});
    }
    const removeMatch = path.match(/^\/v1\/social\/friend\/(\d+)\/remove$/);
    if (method === 'POST' && removeMatch) {
      const other = Number(removeMatch[1]);
      social.friends.get(u.id)?.delete(other);
      social.friends.get(other)?.delete(u.id);
      return ok(res, {});
    }
    const chatMatch = path.match(/^\/v1\/social\/chat\/(\d+)(\/send)?$/);
    if (chatMatch) {
      const other = Number(chatMatch[1]);
      const friendship = social.friends.get(u.id)?.get(other);
      if (!friendship) return refuse(res, 403, 'forbidden');
      const list = social.chats.get(friendship) ?? [];
      social.chats.set(friendship, list);
      if (method === 'POST' && chatMatch[2]) {
        const message = { id: social.nextId++, sender_user_id: u.id, message_text: body.message, attachments: body.attachments ?? [], created_at: new Date().toISOString() };
        list.push(message);
        return ok(res, message);
      }
      if (method === 'GET' && !chatMatch[2]) {
        const limit = Number(query.get('limit') ?? 40);
        return ok(res, { friendship_id: friendship, friend_user: publicUser(users.find((x) => x.id === other)), messages: list.slice(-limit), next_cursor: null });
      }
    }
    return refuse(res, 404, 'not_found');
  }

  function befriend(a, b) {
    const id = social.nextId++;
    for (const [x, y] of [[a, b], [b, a]]) {
      if (!social.friends.has(x)) social.friends.set(x, new Map());
      social.friends.get(x).set(y, id);
    }
  }

  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const path = url.pathname.replace(/^\/api/, '');
    allowOrigin(req, res);
    if (req.method === 'OPTIONS') {
      preflights.push({ path, origin: req.headers.origin ?? null, method: req.headers['access-control-request-method'] ?? null, headers: req.headers['access-control-request-headers'] ?? null });
      res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
      res.setHeader('Access-Control-Allow-Headers', ALLOWED_HEADERS);
      res.setHeader('Access-Control-Max-Age', '600');
      if (req.headers['access-control-request-private-network'] === 'true') res.setHeader('Access-Control-Allow-Private-Network', 'true');
      res.statusCode = 204;
      res.end();
      return;
    }
    let raw = '';
    req.setEncoding('utf8');
    req.on('data', (d) => (raw += d));
    req.on('end', () => {
      let body = {};
      try {
        body = raw ? JSON.parse(raw) : {};
      } catch {
        refuse(res, 400, 'bad_json');
        return;
      }
      requests.push({ method: req.method, path, query: url.search, origin: req.headers.origin ?? null, headers: { ...req.headers }, body });
      if (req.headers['x-api-key'] !== apiKey) return refuse(res, 401, 'bad_api_key');
      const kind = faultFor(req.method, path);
      if (kind) return answerFault(kind, res);
      return route(req.method, path, url.searchParams, body, req, res);
    });
  });

  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({
        url: base,
        baseUrl: `${base}/api`,
        apiKey,
        users,
        states,
        requests,
        preflights,
        social,
        // Adds a user with a password directly (a second account for social tests).
        addUser(username, password, name = username) {
          const u = { id: nextUserId++, username, password, name, alias: name, language: 'en', email: null, token: null };
          users.push(u);
          return u;
        },
        sessionFor(u) {
          return sessionOf(u);
        },
        befriend,
        fail(match, kind, times = Infinity) {
          faults.push({ match, kind, times });
        },
        clearFaults() {
          faults.length = 0;
        },
        callsTo(fragment) {
          return requests.filter((r) => `${r.method} ${r.path}`.includes(fragment));
        },
        close() {
          for (const res of hanging) res.destroy();
          server.closeAllConnections?.();
          return new Promise((done) => server.close(done));
        },
      });
    }),
  );
}
