// A chat goes on when the web engine's renderer is lost on a person's desktop: a reply on its way
// reaches the page that is there when it arrives, in the bubble and in the thread, once; a turn
// still on its way after the reload shows its pending line again; the user's turns keep their
// meta line and the notices of a start are not said again.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';

import { dataDir, desktopSuite, onboardedHome, openPanelByHand, sleep, sql, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';
import { killRenderers, petBack } from './renderers.mjs';
import { startModelServer } from '../support/model_server.mjs';

const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';
const SHORTCUT_TAKEN_NOTICE = 'Alt+Space is taken by another program, so the talk key is off. Use "Hold to talk" in the panel.';

const storedTurns = (home) => sql(path.join(dataDir(home), 'poddo.sqlite3'), 'SELECT role, content FROM messages ORDER BY id');
const bubbleText = (page) => page.evaluate(() => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent ?? null);

// Every text the bubble shows in each load of the page, in order, from the page's first frame.
const recordBubbles = (page) =>
  page.evaluateOnNewDocument(() => {
    window.__kivoroBubbles = [];
    new MutationObserver(() => {
      const text = document.querySelector('[data-testid="kivoro-bubble"]')?.textContent ?? null;
      if (text !== null && text !== window.__kivoroBubbles.at(-1)) window.__kivoroBubbles.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });

// The pet's thread as the panel draws it: each card's role, text and meta line.
const thread = (page) =>
  page.$$eval('[data-testid="kivoro-message"]', (cards) =>
    cards.map((card) => ({
      role: card.dataset.role,
      text: card.querySelector('[data-testid="kivoro-message-text"]').textContent,
      meta: card.lastElementChild.textContent,
    })),
  );

async function quickChat(page, text) {
  const input = await page.waitForSelector(QUICK_INPUT);
  await input.type(text);
  await input.press('Enter');
}

describe('a chat when the renderer is lost, on a desktop', { timeout: bound(600000) }, () => {
  const desk = desktopSuite({ perTest: true });

  test('killed 1.5 s into a chat whose reply comes 6 s later: the reply shows in the bubble and the thread once, the model asked once', async () => {
    const model = await startModelServer();
    try {
      const home = await onboardedHome({ env: model.env });
      desk.homes.push(home);
      const app = await desk.start(home, { env: model.env });
      await quickChat(app.page, 'ceritakan sesuatu');
      await waitFor('the request at the service', () => model.requests.length === 1, 30000);
      const [request] = model.requests;
      const answered = sleep(6000).then(() => request.answer('Jawaban model nomor 41.'));
      await sleep(1500);
      const killed = await killRenderers(app);
      await petBack(app, killed);
      await answered;
      await waitFor('the reply in the bubble', async () => (await bubbleText(app.page)) === 'Jawaban model nomor 41.', 3000);

      await openPanelByHand(app);
      const cards = await thread(app.page);
      assert.deepEqual(cards.filter((c) => c.text === 'Jawaban model nomor 41.').map((c) => c.role), ['assistant'], JSON.stringify(cards));
      assert.deepEqual(cards.filter((c) => c.text === 'ceritakan sesuatu').map((c) => c.role), ['user'], JSON.stringify(cards));
      assert.equal(await app.page.$('[data-testid="kivoro-thinking"]'), null, 'nothing is pending any more');
      assert.equal(model.requests.length, 1, 'the model was asked once');
      const turns = storedTurns(home);
      assert.equal(turns.filter(([role, content]) => role === 'user' && content === 'ceritakan sesuatu').length, 1, JSON.stringify(turns));
      assert.equal(turns.filter(([role, content]) => role === 'assistant' && content === 'Jawaban model nomor 41.').length, 1, JSON.stringify(turns));
    } finally {
      model.close();
    }
  });

  test('a turn still on its way after the reload is pending again and its reply follows; the turns keep their meta line and no start notice is said again', async () => {
    const model = await startModelServer();
    try {
      const home = await onboardedHome({ env: model.env });
      desk.homes.push(home);
      const app = await desk.start(home, { env: model.env });
      await recordBubbles(app.page);
      // The desktop's window manager holds Alt+Space, as openbox does by default.
      assert.match(app.log(), /Alt\+Space is already taken by another program/);
      await waitFor('the notice of the taken talk key', async () => (await bubbleText(app.page)) === SHORTCUT_TAKEN_NOTICE, 15000);

      await quickChat(app.page, 'halo dulu');
      await waitFor('the first request', () => model.requests.length === 1, 30000);
      model.requests[0].answer('Halo juga.');
      await waitFor('the first reply in the bubble', async () => (await bubbleText(app.page)) === 'Halo juga.', 15000);
      await quickChat(app.page, 'ceritakan sesuatu');
      await waitFor('the second request', () => model.requests.length === 2, 30000);

      const killed = await killRenderers(app);
      await petBack(app, killed);
      await waitFor('the pet thinking again', () => app.page.$eval('[data-testid="kivoro-status-label"]', (e) => /thinking/i.test(e.textContent)), 10000);
      await openPanelByHand(app);
      await app.page.waitForSelector('[data-testid="kivoro-thinking"]', { timeout: bound(10000) });
      const users = (await thread(app.page)).filter((c) => c.role === 'user');
      assert.deepEqual(users.map((c) => [c.text, c.meta.split(' • ')[1]]), [['halo dulu', 'Idle'], ['ceritakan sesuatu', 'Idle']]);

      model.requests[1].answer('Jawaban model nomor 42.');
      await waitFor('the reply in the thread', async () => (await thread(app.page)).some((c) => c.text === 'Jawaban model nomor 42.'), 5000);
      await waitFor('the pending line gone', async () => (await app.page.$('[data-testid="kivoro-thinking"]')) === null, 5000);
      const cards = await thread(app.page);
      assert.equal(cards.filter((c) => c.text === 'Jawaban model nomor 42.').length, 1, JSON.stringify(cards));
      assert.equal(model.requests.length, 2, 'each turn went to the model once');
      const told = await app.page.evaluate(() => window.__kivoroBubbles);
      assert.ok(Array.isArray(told), 'the bubbles of the new page were recorded');
      assert.ok(!told.includes(SHORTCUT_TAKEN_NOTICE), JSON.stringify(told));
      assert.ok(told.includes('Jawaban model nomor 42.'), JSON.stringify(told));
    } finally {
      model.close();
    }
  });
});
