// A hostile twin of the loopback cloud stub, for tests only. It stands in front of an honest
// stub (cloud_server.mjs) and forwards every request to it, except those a rule claims: those
// it answers itself with a hostile body, with the CORS answer the page needs to read it. The
// answers: any JSON value or raw text, a body far too large (written with back-pressure until
// the client hangs up), arrays nested 100,000 deep, and a body that never ends (a few bytes at
// a time). Every hostile answer is recorded with the bytes it sent and when the client closed
// the connection.
import http from 'node:http';

import { startCloudServer } from './cloud_server.mjs';

const pageOrigin = (origin) => origin === 'kivoro://localhost' || /^http:\/\/127\.0\.0\.1:\d+$/.test(origin);

function head(res, { length = null } = {}) {
  res.statusCode = 200;
  res.setHeader('Content-Type', 'application/json');
  if (length !== null) res.setHeader('Content-Length', String(length));
}

// A JSON value (or a function of the honest stub giving one).
export const json = (value) => ({
  kind: 'json',
  start(res, ctx) {
    const body = JSON.stringify(typeof value === 'function' ? value(ctx.honest) : value);
    head(res);
    ctx.sent += Buffer.byteLength(body);
    res.end(body, () => (ctx.complete = true));
  },
});

// A body given as text, sent as it is (broken JSON, numbers JSON cannot name).
export const raw = (text) => ({
  kind: 'raw',
  start(res, ctx) {
    head(res);
    ctx.sent += Buffer.byteLength(text);
    res.end(text, () => (ctx.complete = true));
  },
});

// A reply record of `bytes` bytes, its length declared or not (then chunked), written while the
// client reads it. The default is far past what a client takes in before it hangs up: besides
// its limit, what the two sockets' buffers hold unread (a loopback receive buffer may grow to
// 32 MiB) and what the web engine reads on for up to a second or so after the page let go of it
// (over 100 MB on loopback). So only a client that never stops reads to the end.
export const huge = ({ bytes = 4 * 1024 * 1024 * 1024, declareLength = false } = {}) => ({
  kind: declareLength ? 'huge-declared' : 'huge',
  total: bytes,
  start(res, ctx) {
    const open = '{"ok":true,"data":{"pad":"';
    const close = '"}}';
    const padding = bytes - open.length - close.length;
    head(res, { length: declareLength ? bytes : null });
    const block = Buffer.alloc(64 * 1024, 'x');
    let left = padding;
    const write = (chunk) => {
      ctx.sent += chunk.length;
      return res.write(chunk);
    };
    write(Buffer.from(open));
    const pump = () => {
      while (left > 0 && !res.destroyed) {
        const chunk = left >= block.length ? block : block.subarray(0, left);
        left -= chunk.length;
        if (!write(chunk)) return;
      }
      if (left === 0 && !res.destroyed && !res.writableEnded) {
        ctx.sent += close.length;
        res.end(close, () => (ctx.complete = true));
      }
    };
    res.on('drain', pump);
    pump();
  },
});

// A reply record whose `data` is `depth` arrays, each inside the next.
export const deep = ({ depth = 100_000, field = null } = {}) => {
  const nested = `${'['.repeat(depth)}${']'.repeat(depth)}`;
  const data = field ? `{"${field}":${nested}}` : nested;
  return raw(`{"ok":true,"data":${data}}`);
};

// A body that never ends: the opening of a list, then a few bytes every `everyMs`.
export const endless = ({ everyMs = 200 } = {}) => ({
  kind: 'endless',
  start(res, ctx) {
    head(res);
    const first = '{"ok":true,"data":[';
    ctx.sent += first.length;
    res.write(first);
    const timer = setInterval(() => {
      if (res.destroyed) return;
      ctx.sent += 2;
      res.write('0,');
    }, everyMs);
    res.on('close', () => clearInterval(timer));
    ctx.stop = () => clearInterval(timer);
  },
});

export async function startHostileCloudServer(options = {}) {
  const honest = await startCloudServer(options);
  const rules = []; // {match, answer, times}
  const served = []; // {rule, method, path, kind, sent, complete, startedAt, closedAt}
  const live = new Set();
  const backend = new URL(honest.url);

  const ruleFor = (line) => {
    // The rule added last wins, so a test can claim a call over a standing rule.
    for (let i = rules.length - 1; i >= 0; i -= 1) {
      const r = rules[i];
      if (r.times <= 0) continue;
      if (typeof r.match === 'string' ? line.includes(r.match) : r.match.test(line)) {
        r.times -= 1;
        return r;
      }
    }
    return null;
  };

  function forward(req, res) {
    const upstream = http.request(
      { host: backend.hostname, port: backend.port, method: req.method, path: req.url, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on('error', () => res.destroy());
    req.pipe(upstream);
  }

  const server = http.createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/api/, '');
    const rule = req.method === 'OPTIONS' ? null : ruleFor(`${req.method} ${path}`);
    if (!rule) {
      forward(req, res);
      return;
    }
    const origin = req.headers.origin;
    if (origin && pageOrigin(origin)) {
      res.setHeader('Access-Control-Allow-Origin', origin);
      res.setHeader('Vary', 'Origin');
    }
    const ctx = { rule, method: req.method, path, kind: rule.answer.kind, sent: 0, complete: false, startedAt: Date.now(), closedAt: null, honest };
    served.push(ctx);
    live.add(res);
    res.on('close', () => {
      ctx.closedAt = Date.now();
      ctx.stop?.();
      live.delete(res);
    });
    req.resume();
    req.on('end', () => rule.answer.start(res, ctx));
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    honest,
    url: base,
    baseUrl: `${base}/api`,
    apiKey: honest.apiKey,
    served,
    // The calls whose "METHOD /path" contains `match` (or matches it) get `answer`, `times` times.
    answer(match, answer, times = 1) {
      const rule = { match, answer, times };
      rules.push(rule);
      return rule;
    },
    clearAnswers() {
      rules.length = 0;
    },
    // The hostile answers given to calls matching `fragment`, or by one rule.
    servedTo(fragment) {
      return served.filter((s) => `${s.method} ${s.path}`.includes(fragment));
    },
    servedBy(rule) {
      return served.filter((s) => s.rule === rule);
    },
    async close() {
      for (const res of live) res.destroy();
      server.closeAllConnections?.();
      await new Promise((done) => server.close(done));
      await honest.close();
    },
  };
}
