// No character the real window shows draws as the missing-glyph box: every grapheme above U+2000
// in the onboarding, the compact window, the panel, a friend's thread and each full-panel view is
// drawn on a canvas in its element's font and compared with a private-use character, which no
// font has. Emoji arrive as a pet line, names and a language model's reply (a loopback fake), and
// as friends' names and messages from the loopback cloud stub. Needs a test build
// (KIVORO_TEST_OVERRIDES) for the cloud stub.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';

import { clickText, makeHome, onboard, PREFERENCES, removeHome, startApp, stopApp, waitFor } from './harness.mjs';
import { startKeyring } from './keyring.mjs';
import { startCloudServer } from '../support/cloud_server.mjs';
import { bound } from './bounds.mjs';

// A smiling face, a text-default symbol with the emoji selector, a skin tone, a family (joined
// sequence), a flag and symbols of the arrow, dingbat and shape ranges.
const MODEL_REPLY = 'Siap! 😺 ❤️ 👍🏽 👨‍👩‍👧 🇮🇩 ✨ ☕ → ✓ ★ ♥ … 🎉';
const FRIEND_LINE = 'Halo dari Cy 🌈 🐶 ✌️';

// Runs in the page: the graphemes with a code point above U+2000 in the visible text (text nodes,
// field values and placeholders, ::before/::after content) with the font each is drawn in, those
// of them that draw like U+E000 in the same font, and those drawn in colour; only inside `scope`
// (a full-panel view covers the panel under it). `probes` are drawn in the body's font as well
// (the check's own proof that it finds a missing glyph).
async function glyphReport(scope, probes = []) {
  const top = document.querySelector(scope);
  if (!top) throw new Error(`nothing matches ${scope}`);
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const wide = (g) => [...g].some((c) => c.codePointAt(0) > 0x2000) && !/^[\p{White_Space}\p{Cf}\p{M}]+$/u.test(g);
  const shown = (el) => {
    for (let e = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.display === 'none' || s.visibility === 'hidden' || s.opacity === '0') return false;
    }
    return el.getClientRects().length > 0;
  };
  const fontOf = (el, pseudo) => {
    const s = getComputedStyle(el, pseudo);
    return `${s.fontStyle} ${s.fontWeight} 32px ${s.fontFamily}`;
  };
  const found = new Map();
  const take = (text, font) => {
    for (const { segment } of segmenter.segment(text)) if (wide(segment)) found.set(`${segment}\u0000${font}`, { text: segment, font });
  };
  const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    if (el && node.data.trim() !== '' && shown(el)) take(node.data, fontOf(el));
  }
  for (const el of [top, ...top.querySelectorAll('*')]) {
    if ((el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement) && shown(el)) {
      take(`${el.value} ${el.placeholder}`, fontOf(el));
    }
    for (const pseudo of ['::before', '::after']) {
      const content = getComputedStyle(el, pseudo).content;
      if (content.startsWith('"') && shown(el)) take(content.slice(1, -1), fontOf(el, pseudo));
    }
  }
  const bodyFont = fontOf(document.body);
  for (const p of probes) found.set(`${p}\u0000${bodyFont}`, { text: p, font: bodyFont });

  await document.fonts.ready;
  const canvas = document.createElement('canvas');
  canvas.width = 160;
  canvas.height = 64;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  const pixels = (font, text) => {
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.font = font;
    ctx.fillStyle = '#000';
    ctx.fillText(text, 8, 44);
    return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  };
  const checked = [];
  const missing = [];
  const coloured = [];
  const likeBox = (font, text) => {
    const drawn = pixels(font, text);
    const box = pixels(font, '\uE000');
    for (let i = 0; i < drawn.length; i += 1) if (drawn[i] !== box[i]) return false;
    return true;
  };
  // Drawn in black, only a colour glyph has pixels whose channels differ.
  const inColour = (font, text) => {
    const drawn = pixels(font, text);
    for (let i = 0; i < drawn.length; i += 4) {
      if (drawn[i + 3] > 0 && (Math.abs(drawn[i] - drawn[i + 1]) > 24 || Math.abs(drawn[i + 1] - drawn[i + 2]) > 24)) return true;
    }
    return false;
  };
  for (const { text, font } of found.values()) {
    await document.fonts.load(font, `${text}\uE000`).catch(() => []);
    // A sequence without its font falls apart into one box per part: each part is checked too.
    const parts = [...text].length > 1 ? [...text].filter(wide) : [];
    checked.push(text);
    if (inColour(font, text)) coloured.push(text);
    if ([text, ...parts].some((t) => likeBox(font, t))) {
      missing.push(`${text} (${[...text].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`).join(' ')}) in ${font}`);
    }
  }
  return { checked, missing, coloured };
}

describe('every character of the real window has a glyph', { timeout: bound(300000) }, () => {
  let home;
  let stub;
  let keyring;
  let model;
  let app;
  let cy;
  const seen = new Set();
  const missing = [];
  const page = () => app.page;

  // Checks what the page shows now in `scope`, under the name of the view.
  const check = async (view, scope = 'body') => {
    const report = await page().evaluate(glyphReport, scope);
    for (const g of report.checked) seen.add(g);
    for (const m of report.missing) missing.push(`${view}: ${m}`);
    return report;
  };

  before(async () => {
    model = http.createServer((request, response) => {
      request.resume();
      request.on('end', () => {
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ output_text: JSON.stringify({ reply: MODEL_REPLY, emotion: 'happy', remember: false }) }));
      });
    });
    await new Promise((resolve) => model.listen(0, '127.0.0.1', resolve));
    stub = await startCloudServer();
    cy = stub.addUser('cy_glyph', 'password123', 'Cy 🌟');
    stub.states.set(cy.id, { companion: { custom_pet_name: 'Miko 🐱' }, profile: { level: 7, level_xp: 3, bond_points: 40 } });
    home = makeHome();
    keyring = await startKeyring(home);
    app = await startApp(home, {
      env: {
        OPENAI_API_KEY: 'sk-e2e',
        OPENAI_BASE_URL: `http://127.0.0.1:${model.address().port}/v1`,
        DBUS_SESSION_BUS_ADDRESS: keyring.address,
      },
    });
    await page().evaluateOnNewDocument((settings) => {
      window.__KIVORO_CLOUD_SETTINGS__ = settings;
    }, { baseUrl: stub.baseUrl, apiKey: stub.apiKey });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (keyring) await keyring.stop();
    if (stub) await stub.close();
    if (model) model.close();
    if (home) removeHome(home);
  });

  test('the check finds a glyph no font has, and none where a font has one', async () => {
    const report = await page().evaluate(glyphReport, 'body', ['\u{10FFFD}', '\u2192']);
    assert.ok(report.missing.some((m) => m.startsWith('\u{10FFFD}')), JSON.stringify(report));
    assert.ok(!report.missing.some((m) => m.startsWith('\u2192')), JSON.stringify(report));
  });

  test('the onboarding', async () => {
    await page().waitForSelector('[data-testid="kivoro-onboarding"]', { timeout: bound(20000) });
    await check('onboarding');
    assert.deepEqual(missing.splice(0), []);
  });

  test('the compact window with a pet line and a model reply in emoji', async () => {
    const input = await onboard(page(), {
      preferences: { ...PREFERENCES, userName: 'Ana 😺', poddoName: 'Kivoro 🌟' },
      waitFor: '[data-testid="kivoro-quick-chat"] input:not([disabled])',
    });
    await input.type('halo 👋');
    await input.press('Enter');
    await page().waitForFunction((t) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent.includes(t), { timeout: bound(30000) }, MODEL_REPLY);
    const report = await check('compact window');
    // Pictographs come from the colour emoji font, also those that sans-serif has in black.
    for (const g of ['😺', '👍🏽', '🇮🇩', '🎉']) assert.ok(report.coloured.includes(g), `${g} is not drawn in colour`);
    for (const g of ['😺', '❤️', '👍🏽', '👨‍👩‍👧', '🇮🇩', '→', '✓', '★', '♥', '…']) assert.ok(seen.has(g), `${g} was not among the checked graphemes`);
    assert.deepEqual(missing.splice(0), []);
  });

  test('the panel and every full-panel view', async () => {
    const pet = await page().waitForSelector('[data-testid="kivoro-pet"]');
    const box = await pet.boundingBox();
    await page().mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    await page().waitForSelector('[data-testid="kivoro-panel"]');
    await page().waitForFunction((t) => document.querySelector('[data-testid="kivoro-panel"]')?.textContent.includes(t), { timeout: bound(20000) }, MODEL_REPLY);
    await check('panel');

    // The copy button's check mark.
    await page().click('[data-testid="kivoro-message"][data-role="assistant"] button');
    await check('panel after a copy');

    await page().click('[data-testid="kivoro-open-settings"]');
    await page().waitForSelector('[data-testid="kivoro-settings"]');
    await check('settings', '[data-testid="kivoro-settings"]');
    await page().click('[data-testid="kivoro-settings-done"]');

    await page().click('[data-testid="kivoro-open-games"]');
    await page().waitForSelector('[data-testid="kivoro-mini-games"]');
    await check('mini games', '[data-testid="kivoro-mini-games"]');
    await page().click('[data-testid="kivoro-games-start"]');
    await page().waitForSelector('[data-testid="kivoro-game-prompt"]');
    await check('mini game round', '[data-testid="kivoro-mini-games"]');
    await page().click('[data-testid="kivoro-games-close"]');

    // The implicit cloud account; Cy is a friend online with a message waiting.
    const me = await waitFor('the implicit account', () => stub.users.find((u) => u.token && u.id !== cy.id), 20000, 200);
    stub.befriend(me.id, cy.id);
    stub.social.online.add(cy.id);
    stub.social.chats.set(stub.social.friends.get(me.id).get(cy.id), [
      { id: 1, sender_user_id: cy.id, message_text: FRIEND_LINE, attachments: [], created_at: '2030-01-01T10:00:00Z' },
    ]);

    await page().click('[data-testid="kivoro-open-leaderboard"]');
    await page().waitForSelector('[data-testid="kivoro-leaderboard"]');
    await page().waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-leaderboard-entry"]').length >= 2, { timeout: bound(20000) });
    await check('leaderboard', '[data-testid="kivoro-leaderboard"]');
    await clickText(page(), '[data-testid="kivoro-leaderboard"] button', 'Close');

    await page().click('[data-testid="kivoro-open-social"]');
    await page().waitForSelector('[data-testid="kivoro-social-entry"]', { timeout: bound(20000) });
    await check('social', '[data-testid="kivoro-social"]');
    await clickText(page(), '[data-testid="kivoro-social"] button', 'Friends (1)');
    await clickText(page(), '[data-testid="kivoro-social-entry"] button', 'Open');
    await page().waitForFunction((t) => document.querySelector('[data-testid="kivoro-friend-message"]')?.textContent.includes(t), { timeout: bound(20000) }, FRIEND_LINE);
    await check('friend thread');

    for (const g of ['🌟', '🐱', '🌈', '✌️']) assert.ok(seen.has(g), `${g} was not among the checked graphemes`);
    assert.deepEqual(missing.splice(0), []);
  });
});
