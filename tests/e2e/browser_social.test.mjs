// The social views in a plain browser against the loopback cloud stub (a page of another origin,
// so every call goes through CORS): an account registered in onboarding, a friend request
// accepted, a friend thread in the panel's chat area with a link and an attachment card, a message
// sent through the panel's composer, and the leaderboard.
// Needs a test build of the UI (KIVORO_TEST_OVERRIDES).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { closeBrowserPage, openBrowserPage } from './browser/browser_page.mjs';
import { startCloudServer } from '../support/cloud_server.mjs';
import { bound } from './bounds.mjs';

const WAIT_MS = bound(20000);

describe('social views in browser mode', { timeout: bound(150000) }, () => {
  let server;
  let stub;
  let browser;
  let page;
  let dir;
  let me;
  let bo;
  let cy;
  const pageErrors = [];
  const notice = (text) => page.waitForFunction((t) => document.querySelector('[data-testid="kivoro-panel-notice"]')?.textContent === t, { timeout: WAIT_MS }, text);
  const button = async (text) => {
    const handle = await page.waitForFunction(
      (t) => [...document.querySelectorAll('button')].find((b) => b.textContent === t && !b.disabled),
      { timeout: WAIT_MS },
      text,
    );
    return handle.asElement();
  };

  before(async () => {
    stub = await startCloudServer();
    bo = stub.addUser('bo_web', 'password123', 'Bo');
    cy = stub.addUser('cy_web', 'password123', 'Cy');
    ({ server, browser, page, dir } = await openBrowserPage('kivoro-social-', { pageErrors, waitMs: WAIT_MS, viewport: { width: 1200, height: 800 } }));
    page.on('dialog', (d) => void d.accept());
    await page.evaluateOnNewDocument((settings) => {
      window.__KIVORO_CLOUD_SETTINGS__ = settings;
    }, { baseUrl: stub.baseUrl, apiKey: stub.apiKey });
    await page.goto(server.url, { waitUntil: 'load', timeout: WAIT_MS });

    // Onboarding asks for an account when the cloud is configured.
    await (await page.waitForSelector('[data-testid="kivoro-onboarding-lang-en"]')).click();
    await page.type('[data-testid="kivoro-onboarding-username"]', 'ana_web');
    await page.type('[data-testid="kivoro-onboarding-password"]', 'password123');
    await page.type('[data-testid="kivoro-onboarding-confirm"]', 'password123');
    await page.type('[data-testid="kivoro-onboarding-user-name"]', 'Ana');
    await page.click('[data-testid="kivoro-onboarding-start"]');
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true });
    me = stub.users.find((u) => u.username === 'ana_web');
    assert.ok(me, 'registered at the stub');

    // Bo asks to be friends; Cy is a friend already with one message waiting.
    stub.social.online.add(bo.id).add(cy.id);
    stub.social.requests.push({ id: 900, from: bo.id, to: me.id, at: '2030-01-01T00:00:00Z' });
    stub.befriend(me.id, cy.id);
    const friendship = stub.social.friends.get(me.id).get(cy.id);
    stub.social.chats.set(friendship, [
      {
        id: 1,
        sender_user_id: cy.id,
        message_text: 'hi from Cy, see https://example.com/docs.',
        attachments: [{ id: 'a1', name: 'cat.png', kind: 'image', mime_type: 'image/png', size_bytes: 2048, preview_image_data_url: 'data:image/png;base64,iVBORw0KGgo=' }],
        created_at: '2030-01-01T10:00:00Z',
      },
    ]);
  });

  after(async () => {
    await closeBrowserPage({ server, browser, dir });
    await stub?.close();
  });

  test('the social view lists the stub\'s users and accepts a request', async () => {
    await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
    await page.click('[data-testid="kivoro-open-social"]');
    await page.waitForSelector('[data-testid="kivoro-social"]');
    await button('Online (2)');
    await button('Requests (1)');
    await button('Friends (1)');
    // Bo asked first: "Accept" in the online list; Cy is a friend: "Chat".
    const online = await page.$$eval('[data-testid="kivoro-social-entry"]', (els) => els.map((el) => el.textContent));
    assert.ok(online.some((t) => t.includes('Bo') && t.endsWith('Accept')), online.join(' | '));
    assert.ok(online.some((t) => t.includes('Cy') && t.endsWith('Chat')), online.join(' | '));

    await (await button('Requests (1)')).click();
    await (await button('Accept')).click();
    await notice('Request accepted. You are now friends.');
    assert.ok(stub.social.friends.get(me.id).has(bo.id));
    await button('Friends (2)');
    const preflight = stub.preflights.find((p) => p.path === '/v1/social/friends');
    assert.equal(preflight.origin, server.url.replace(/\/$/, ''));
    assert.match(preflight.headers, /x-user-session/);
  });

  test('an unreadable reply keeps the lists and says the refresh failed', async () => {
    for (const kind of ['html', 'truncated', '500']) {
      stub.fail('GET /v1/social/requests', kind);
      await (await button('Refresh')).click();
      await notice('Failed to refresh social data.');
      await button('Friends (2)');
      stub.clearFaults();
      // The notice line clears before the next round.
      await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-panel-notice"]'), { timeout: WAIT_MS });
    }
  });

  const tabs = () =>
    page.$$eval('[data-testid="kivoro-friend-tab"]', (els) => els.map((el) => `${el.dataset.thread} ${el.querySelector('button.truncate').textContent}`));

  test('a friend opens as a tab of the main room, and the panel\'s composer sends to the friend', async () => {
    await (await button('Friends (2)')).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-social-entry"]').length === 2);
    await page.evaluate(() => {
      const row = [...document.querySelectorAll('[data-testid="kivoro-social-entry"]')].find((el) => el.textContent.includes('Cy'));
      [...row.querySelectorAll('button')].find((b) => b.textContent === 'Open').click();
    });
    // The social view closes; the friend's thread takes the panel's chat area under a new tab.
    await page.waitForSelector('[data-testid="kivoro-social"]', { hidden: true });
    await page.waitForSelector('[data-testid="kivoro-panel"] [data-testid="kivoro-friend-thread"]');
    assert.equal(await page.$('[data-testid="kivoro-thread"]'), null);
    assert.deepEqual(await tabs(), [`friend:${cy.id} Cy`]);
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-friend-message"]')?.textContent.includes('hi from Cy'));
    const card = await page.$eval('[data-testid="kivoro-friend-message"]', (el) => el.textContent);
    assert.match(card, /cat\.png/);
    assert.match(card, /IMAGE • 2\.0 KB/);
    assert.match(card, /Cy • /);
    assert.equal(await page.$eval('[data-testid="kivoro-friend-message"] img', (el) => el.alt), 'cat.png');
    // The text is drawn like the pet's: the address is a link, the full stop after it stays text.
    const link = await page.$eval('[data-testid="kivoro-friend-message"] a', (el) => ({ href: el.getAttribute('href'), text: el.textContent, rel: el.rel }));
    assert.deepEqual(link, { href: 'https://example.com/docs', text: 'https://example.com/docs', rel: 'noopener noreferrer' });
    assert.equal(await page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.placeholder), 'Send a message to Cy...');
    assert.equal(await page.$eval('[data-testid="kivoro-hold-to-talk"]', (el) => el.disabled), true);

    await page.type('[data-testid="kivoro-composer-input"]', '  hello Cy  ');
    await page.click('[data-testid="kivoro-send"]');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-friend-message"]').length === 2);
    const sent = stub.callsTo(`POST /v1/social/chat/${cy.id}/send`);
    assert.equal(sent.length, 1);
    assert.deepEqual(sent[0].body, { message: 'hello Cy', attachments: [] });
    assert.equal(await page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.value), '');
    assert.match(await page.$eval('[data-testid="kivoro-friend-message"]:last-child', (el) => el.textContent), /hello Cy.*You • /);

    // The tab outlives the social view: opened and closed again, the thread is still there.
    await page.click('[data-testid="kivoro-open-social"]');
    await (await button('Close')).click();
    await page.waitForSelector('[data-testid="kivoro-social"]', { hidden: true });
    assert.deepEqual(await tabs(), [`friend:${cy.id} Cy`]);
    assert.equal(await page.$$eval('[data-testid="kivoro-friend-message"]', (els) => els.length), 2);
  });

  test('the leaderboard shows the stub\'s entries and finds one by name', async () => {
    await page.click('[data-testid="kivoro-pet-tab"]');
    await page.waitForSelector('[data-testid="kivoro-friend-thread"]', { hidden: true });
    await page.waitForSelector('[data-testid="kivoro-thread"]');
    assert.deepEqual(await tabs(), [`friend:${cy.id} Cy`]);
    assert.doesNotMatch(await page.$eval('[data-testid="kivoro-thread"]', (el) => el.textContent), /hello Cy/);
    await page.click('[data-testid="kivoro-open-leaderboard"]');
    await page.waitForSelector('[data-testid="kivoro-leaderboard"]');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-leaderboard-entry"]').length === 3);
    await page.type('[data-testid="kivoro-leaderboard"] input', 'BO');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-leaderboard-entry"]').length === 1);
    assert.match(await page.$eval('[data-testid="kivoro-leaderboard-entry"]', (el) => el.textContent), /Bo/);
    const board = stub.callsTo('GET /v1/leaderboard').at(-1);
    assert.equal(board.query, '?limit=20');
    assert.equal(board.headers['x-user-session'], undefined);
    assert.deepEqual(pageErrors, []);
  });
});
