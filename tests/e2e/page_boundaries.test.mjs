// What a script in the page could reach if one were ever injected: no local file, no inline
// script, no request outside what the page uses; and the web engine's processes hold no key.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, removeHome, startApp, stopApp } from './harness.mjs';
import { bound } from './bounds.mjs';

const KEY = 'sk-kivoro-boundary-0123456789abcdef';
const GOOGLE_KEY = 'AIzaKivoroBoundary0123456789';

// The processes below `pid`, the web engine's among them.
function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const found = [];
  const walk = (p) => {
    for (const [child, parent] of parents) {
      if (parent === p) {
        found.push(child);
        walk(child);
      }
    }
  };
  walk(pid);
  return found;
}

describe('the page as an attacker would use it', { timeout: bound(180000) }, () => {
  let home;
  let app;
  let server;
  const requests = [];

  before(async () => {
    server = http.createServer((req, res) => {
      requests.push(req.url);
      res.end('x');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = makeHome();
    app = await startApp(home, { env: { OPENAI_API_KEY: KEY, GOOGLE_TTS_API_KEY: GOOGLE_KEY } });
    await onboard(app.page, { timeoutMs: 30000 });
  });

  after(async () => {
    if (app) await stopApp(app);
    server?.close();
    if (home) removeHome(home);
  });

  test('no process of the web engine holds a key', () => {
    const children = descendants(app.child.pid);
    assert.ok(children.length > 0, 'the web engine runs processes of its own');
    for (const pid of children) {
      let env;
      try {
        env = readFileSync(`/proc/${pid}/environ`, 'utf8');
      } catch {
        continue;
      }
      assert.ok(!env.includes(KEY) && !env.includes(GOOGLE_KEY), `process ${pid} holds a key`);
    }
  });

  test('local files cannot be read, through fetch or XHR', async () => {
    const store = path.join(dataDir(home), 'poddo.sqlite3');
    for (const address of ['file:///etc/hostname', `file://${store}`, `file://${home}`]) {
      const outcome = await app.page.evaluate(async (url) => {
        const viaFetch = await fetch(url).then((r) => r.text().then(() => 'read'), () => 'refused');
        const viaXhr = await new Promise((resolve) => {
          const xhr = new XMLHttpRequest();
          xhr.onload = () => resolve(xhr.responseText ? 'read' : 'refused');
          xhr.onerror = () => resolve('refused');
          try {
            xhr.open('GET', url);
            xhr.send();
          } catch {
            resolve('refused');
          }
        });
        return [viaFetch, viaXhr];
      }, address);
      assert.deepEqual(outcome, ['refused', 'refused'], address);
    }
  });

  test('an inline script does not run and a plain-http picture is not requested', async () => {
    const { port } = server.address();
    const outcome = await app.page.evaluate(async (url) => {
      const script = document.createElement('script');
      script.textContent = 'window.__kivoroInjected = 1';
      document.head.append(script);
      const picture = await new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve('loaded');
        img.onerror = () => resolve('refused');
        img.src = url;
      });
      return { injected: window.__kivoroInjected ?? null, picture, policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null };
    }, `http://127.0.0.1:${port}/picture`);
    assert.equal(outcome.injected, null);
    assert.equal(outcome.picture, 'refused');
    assert.deepEqual(requests, []);
    // Connections go only to the page itself and https: services (the test build adds loopback
    // ones for its cloud stub).
    assert.match(outcome.policy, /default-src 'none'; script-src 'self'; style-src 'self';/);
    assert.match(outcome.policy, /connect-src 'self' https: http:\/\/127\.0\.0\.1:\* http:\/\/localhost:\*;/);
  });
});
