// Pictures that could take the renderer's memory, tried as a hostile reply and a hostile friend
// would send them on a person's desktop: an SVG whose elements reuse each other ten deep and ten
// wide, in a model reply and in a friend's message through the cloud. They show as text, the
// panel opens again and again in this start and the next, and a PNG reply keeps its picture.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { clickText, desktopSuite, onboardedHome, openPanelByHand, realClick, screenRect, settledWindow, waitFor } from './harness.mjs';
import { startKeyring } from './keyring.mjs';
import { startCloudServer } from '../support/cloud_server.mjs';
import { bound } from './bounds.mjs';
import { renderers } from './renderers.mjs';
import { startModelServer } from '../support/model_server.mjs';

const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';

// About 2.7 KB: each level uses the one below ten times, ten levels deep.
function nestedSvg() {
  let defs = '<g id="l0"><path d="M0 0h1v1H0z"/></g>';
  for (let level = 1; level < 10; level += 1) {
    defs += `<g id="l${level}">${Array.from({ length: 10 }, (_, i) => `<use href="#l${level - 1}" x="${i}"/>`).join('')}</g>`;
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><defs>${defs}</defs><use href="#l9"/></svg>`;
}
const SVG = `data:image/svg+xml;base64,${Buffer.from(nestedSvg()).toString('base64')}`;
// A 1x1 PNG.
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const REPLIES = { 'gambar satu': `Ini gambarnya: ${SVG}`, 'gambar dua': `Ini gambar kedua: ${PNG}` };

// The pictures of the pet's thread and of the friend's thread, and the alternative texts shown.
const drawn = (page) =>
  page.evaluate(() => ({
    pictures: [...document.querySelectorAll('[data-testid="kivoro-panel"] img')].map((img) => img.getAttribute('src').slice(0, 22)),
    texts: [...document.querySelectorAll('[data-testid="kivoro-picture-alt"]')].map((e) => e.textContent),
  }));

describe('pictures that could take the renderer, on a desktop', { timeout: bound(600000) }, () => {
  const desk = desktopSuite({ perTest: true });

  test('an SVG reply and an SVG friend message show as text through ten panel openings and a restart; a PNG reply keeps its picture', async () => {
    // Each message is answered at once with its picture reply; a request carries the earlier
    // turns too, so the newest message it holds is the one asked.
    const asked = [];
    const model = await startModelServer((request) => {
      const message = Object.keys(REPLIES).filter((m) => request.body.includes(m)).at(-1);
      asked.push(message);
      request.answer(REPLIES[message] ?? 'ok');
    });
    const cloud = await startCloudServer();
    const friend = cloud.addUser('dee_friend', 'password123', 'Dee');
    let keyring = null;
    try {
      const home = await onboardedHome({ env: model.env });
      desk.homes.push(home);
      keyring = await startKeyring(home);
      const env = { ...model.env, DBUS_SESSION_BUS_ADDRESS: keyring.address };
      const start = async () => {
        const app = await desk.start(home, { env });
        await app.page.evaluateOnNewDocument((settings) => {
          window.__KIVORO_CLOUD_SETTINGS__ = settings;
        }, { baseUrl: cloud.baseUrl, apiKey: cloud.apiKey });
        await app.page.reload();
        await app.page.waitForSelector(`${QUICK_INPUT}:not([disabled])`, { timeout: bound(30000) });
        await settledWindow(app.page);
        return app;
      };
      let app = await start();
      const me = await waitFor('the implicit account', () => cloud.users.find((u) => u.token && u.id !== friend.id), 20000, 200);
      cloud.befriend(me.id, friend.id);
      cloud.social.chats.set(cloud.social.friends.get(me.id).get(friend.id), [
        { id: 1, sender_user_id: friend.id, message_text: `lihat ${SVG}`, attachments: [{ id: 'p1', name: 'pola.svg', kind: 'image', mime_type: 'image/svg+xml', size_bytes: 2700, preview_image_data_url: SVG }], created_at: '2030-01-01T10:00:00Z' },
      ]);
      for (const message of Object.keys(REPLIES)) {
        const input = await app.page.waitForSelector(`${QUICK_INPUT}:not([disabled])`);
        await input.type(message);
        await input.press('Enter');
        await waitFor(`the reply to ${message}`, () => app.page.evaluate((text) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent?.startsWith(text), REPLIES[message].slice(0, 12)), 20000);
      }
      assert.deepEqual(asked, Object.keys(REPLIES));

      for (const run of ['this start', 'the next start']) {
        const alive = renderers(app);
        for (let i = 0; i < 10; i += 1) {
          await openPanelByHand(app);
          await waitFor(`the PNG reply drawn (${run}, opening ${i + 1})`, async () => (await drawn(app.page)).pictures.length > 0, 10000);
          assert.deepEqual(await drawn(app.page), { pictures: ['data:image/png;base64,'], texts: ['search result'] }, `${run}, opening ${i + 1}`);
          const close = await screenRect(app.page, '[data-testid="kivoro-panel-close"]');
          await realClick(app, close.x, close.y);
          await waitFor('the panel closed', async () => (await app.page.$('[data-testid="kivoro-panel"]')) === null, 10000);
          await settledWindow(app.page);
        }
        await openPanelByHand(app);
        await app.page.click('[data-testid="kivoro-open-social"]');
        await clickText(app.page, '[data-testid="kivoro-social"] button', 'Friends (1)');
        await clickText(app.page, '[data-testid="kivoro-social-entry"] button', 'Open');
        await app.page.waitForSelector('[data-testid="kivoro-friend-message"]', { timeout: bound(20000) });
        const friendMessage = await app.page.$eval('[data-testid="kivoro-friend-message"]', (card) => ({
          pictures: card.querySelectorAll('img').length,
          texts: [...card.querySelectorAll('[data-testid="kivoro-picture-alt"]')].map((e) => e.textContent),
        }));
        assert.deepEqual(friendMessage, { pictures: 0, texts: ['search result', 'pola.svg'] }, run);
        assert.deepEqual(renderers(app), alive, `the renderer of ${run} lives on`);
        assert.doesNotMatch(app.log(), /the page was lost/);
        if (run === 'this start') {
          await desk.stop();
          app = await start();
        }
      }
    } finally {
      model.close();
      if (keyring) await keyring.stop();
      await cloud.close();
    }
  });
});
