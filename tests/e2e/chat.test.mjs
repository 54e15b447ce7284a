// The real application: a chat message answered by the pet on both roads — its own local reply
// without a key, and a language model (a loopback fake) with one.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { PREFERENCES, dataDir, makeHome, removeHome, shellInvoke, sql, startApp, stopApp, waitFor } from './harness.mjs';

describe('chat without a key', { timeout: 120000 }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
    const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
    assert.ok(done.ok, done.error);
    await app.page.reload();
    await app.page.waitForSelector('[data-testid="kivoro-quick-chat"] input', { timeout: 20000 });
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

describe('chat with a language model', { timeout: 120000 }, () => {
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
    const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
    assert.ok(done.ok, done.error);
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
