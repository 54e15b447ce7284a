// The real application: a chat message answered by the pet on both roads — its own local reply
// without a key, and a language model (a loopback fake) with one.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, removeHome, shellInvoke, sleep, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

describe('chat without a key', { timeout: bound(120000) }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
    await onboard(app.page, { waitFor: '[data-testid="kivoro-quick-chat"] input' });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('a quick-chat message gets the local reply in the bubble and both turns are stored', async () => {
    const input = await app.page.$('[data-testid="kivoro-quick-chat"] input');
    await input.type('halo Kivoro, apa kabar?');
    await input.press('Enter');
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const rows = await waitFor('both turns stored', () => {
      const found = sql(db, 'SELECT role, content FROM messages ORDER BY id');
      return found.length >= 3 ? found : null;
    });
    // The onboarding greeting, the user's turn, the pet's reply.
    assert.deepEqual(rows[1], ['user', 'halo Kivoro, apa kabar?']);
    assert.equal(rows[2][0], 'assistant');
    const reply = rows[2][1];
    await waitFor('the reply in the bubble', async () => {
      const text = await app.page.$eval('[data-testid="kivoro-bubble"]', (el) => el.textContent).catch(() => '');
      return text.includes(reply.slice(0, 40)) ? text : null;
    });
  });
});

describe('chat with a language model', { timeout: bound(120000) }, () => {
  let home;
  let app;
  let server;
  const seen = [];

  before(async () => {
    server = http.createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        seen.push({ path: request.url, auth: request.headers.authorization, body });
        const n = seen.length;
        const reply = JSON.stringify({ reply: `Jawaban model nomor ${n}.`, emotion: 'happy', remember: false });
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ output_text: reply }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}/v1`;
    home = makeHome();
    app = await startApp(home, { env: { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: base } });
    await onboard(app.page, { reload: false });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    if (server) server.close();
  });

  test("the model's reply is stored and the request carries the recent history", async () => {
    const first = await shellInvoke(app.page, 'send_chat_message', { message: 'halo' });
    assert.ok(first.ok, first.error);
    assert.equal(first.value.reply.content, 'Jawaban model nomor 1.');
    assert.equal(first.value.reply.emotion, 'happy');
    const second = await shellInvoke(app.page, 'send_chat_message', { message: 'lanjut cerita' });
    assert.ok(second.ok, second.error);
    assert.equal(second.value.reply.content, 'Jawaban model nomor 2.');
    assert.equal(seen.length, 2);
    assert.equal(seen[1].path, '/v1/responses');
    assert.equal(seen[1].auth, 'Bearer sk-e2e');
    assert.ok(seen[1].body.includes('Jawaban model nomor 1.'), 'the earlier reply travels as history');
    assert.ok(seen[1].body.includes('lanjut cerita'));
  });
});

describe('chat with a language model that answers at length', { timeout: bound(180000) }, () => {
  let home;
  let server;
  const replies = [];

  before(async () => {
    server = http.createServer((request, response) => {
      request.resume();
      request.on('end', () => {
        const text = replies.shift() ?? 'ok';
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ output_text: JSON.stringify({ reply: text, emotion: 'happy', remember: false }) }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = makeHome();
  });

  after(() => {
    if (server) server.close();
    if (home) removeHome(home);
  });

  test('a long reply is stored cut, a 5 MB one is not read whole, and the pet still starts', async () => {
    const env = { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` };
    let app = await startApp(home, { env });
    try {
      await onboard(app.page, { reload: false });
      const story = 'I think the weather is nice today and you are doing great work. '.repeat(700);
      replies.push(story);
      const long = await shellInvoke(app.page, 'send_chat_message', { message: 'tell me everything' });
      assert.ok(long.ok, long.error);
      assert.equal(long.value.reply.content, `${story.slice(0, 31999)}…`);

      replies.push('You are great. '.repeat(350000));
      const huge = await shellInvoke(app.page, 'send_chat_message', { message: 'and again, longer' });
      assert.ok(huge.ok, huge.error);
      assert.ok([...huge.value.reply.content].length <= 32000);
      assert.match(app.log(), /larger than 1 MiB/);

      const db = path.join(dataDir(home), 'poddo.sqlite3');
      assert.ok(sql(db, 'SELECT MAX(length(content)) FROM messages')[0][0] <= 32000);
      const boot = await shellInvoke(app.page, 'bootstrap_bexo');
      assert.ok(boot.ok, boot.error);
      await stopApp(app);

      app = await startApp(home, { env });
      await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(30000) });
      assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
    } finally {
      await stopApp(app);
    }
  });
});

// What a reply or a service's error body carries must not be turned against the user: a key a
// service echoes stays out of the page and the log, and a picture link to this machine is
// never fetched by the web view.
describe('replies and service errors that carry hostile content', { timeout: bound(180000) }, () => {
  const KEY = 'sk-e2e-echoed-0123456789';
  const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  let home;
  let app;
  let service;
  let pictures;
  const pictureRequests = [];

  const listen = async (server) => {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return server.address().port;
  };

  before(async () => {
    pictures = http.createServer((request, response) => {
      pictureRequests.push(request.url);
      response.setHeader('content-type', 'image/png');
      response.end(Buffer.from(PNG.split(',')[1], 'base64'));
    });
    const picturePort = await listen(pictures);
    // A refusal that echoes the authorisation it got, for transcriptions and once a "please fail"
    // message was sent (history carries it on); before that a reply with a loopback picture
    // link and a data picture.
    service = http.createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        response.setHeader('content-type', 'application/json');
        if (request.url.endsWith('/audio/transcriptions') || body.includes('please fail')) {
          response.statusCode = 401;
          response.end(JSON.stringify({ error: { message: `Incorrect API key provided: ${request.headers.authorization}` } }));
          return;
        }
        // Carrier-grade NAT and benchmarking addresses reach no public host either.
        const reply = `Here is the picture you asked for: ![x](http://127.0.0.1:${picturePort}/p.png) and ${PNG} ![y](https://100.64.0.1/p.png) ![z](https://198.18.0.1/p.png) enjoy.`;
        response.end(JSON.stringify({ output_text: JSON.stringify({ reply, emotion: 'happy', remember: false }) }));
      });
    });
    const base = `http://127.0.0.1:${await listen(service)}/v1`;
    home = makeHome();
    app = await startApp(home, { env: { OPENAI_API_KEY: KEY, OPENAI_BASE_URL: base } });
    await onboard(app.page, { waitFor: '[data-testid="kivoro-quick-chat"] input' });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    if (service) service.close();
    if (pictures) pictures.close();
  });

  test('a loopback picture link in a reply is never fetched', async () => {
    const { page } = app;
    const input = await page.$('[data-testid="kivoro-quick-chat"] input');
    await input.type('tell me something nice');
    await input.press('Enter');
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    await waitFor('the reply stored', () => sql(db, "SELECT id FROM messages WHERE content LIKE 'Here is the picture%'").length > 0).catch((e) => {
      throw new Error(`${e.message}: ${JSON.stringify(sql(db, 'SELECT role, content FROM messages ORDER BY id'))}`);
    });
    await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
    await page.waitForSelector('[data-testid="kivoro-panel"]');
    // The data picture of the same reply is drawn, so the reply's pictures were handled.
    const sources = await waitFor('the data picture drawn', () =>
      page.evaluate(() => {
        const imgs = [...document.querySelectorAll('[data-testid="kivoro-panel"] img')];
        const drawn = imgs.some((img) => img.src.startsWith('data:image/png') && img.complete && img.naturalWidth === 1);
        return drawn ? imgs.map((img) => img.src) : null;
      }),
    );
    assert.ok(!sources.some((src) => ['127.0.0.1', '100.64.0.1', '198.18.0.1'].some((host) => src.includes(host))), sources.join(' '));
    // A fetch started with the drawing would have arrived by now; give it a moment more.
    await sleep(1500);
    assert.deepEqual(pictureRequests, []);
  });

  test('an echoed key reaches neither the page nor the log', async () => {
    const heard = await shellInvoke(app.page, 'transcribe_audio', { audioBase64: 'QUJD', mimeType: 'audio/webm', language: 'en' });
    assert.equal(heard.ok, false);
    assert.match(heard.error, /401 Unauthorized/);
    assert.match(heard.error, /Bearer \*\*\*/);
    assert.ok(!heard.error.includes(KEY), heard.error);

    const chat = await shellInvoke(app.page, 'send_chat_message', { message: 'please fail now' });
    assert.ok(chat.ok, chat.error);
    assert.ok(!chat.value.reply.content.includes(KEY));
    const log = await waitFor('the failed model call in the log', () => {
      const text = app.log();
      return text.includes('LLM request failed') ? text : null;
    });
    assert.match(log, /Bearer \*\*\*/);
    assert.ok(!log.includes(KEY), 'the key is in the log');
  });
});
