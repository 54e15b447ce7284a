// The built web UI in a plain browser: no window shell, so every core command is answered by the
// browser-mode engine from browser storage. Headless Chromium, a fresh profile, 127.0.0.1 only.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { ENGINE_PROBE_PATH } from './browser/page_server.mjs';
import { closeBrowserPage, openBrowserPage } from './browser/browser_page.mjs';
import { bound } from './bounds.mjs';

const STATE_KEY = 'kivoro-fallback-state';
const WAIT_MS = bound(20000);

const OPENERS_ID = [
  'Mode seimbang, hangat dan berguna: ',
  'Kita natural tapi tetap produktif: ',
  'Teman ngobrol plus partner eksekusi: ',
];

function storedState(page) {
  return page.evaluate((key) => {
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text);
  }, STATE_KEY);
}

// Runs one twin of the engine inside the page, for what the UI has no control for yet.
function engine(page, method, ...args) {
  return page.evaluate(
    async (probe, name, list) => {
      const { browserEngine } = await import(probe);
      return browserEngine[name](...list);
    },
    ENGINE_PROBE_PATH,
    method,
    args,
  );
}

async function waitForState(page, what, check) {
  let last = null;
  try {
    await page.waitForFunction(
      (key, source) => {
        const text = localStorage.getItem(key);
        return text !== null && new Function('s', `return (${source})(s);`)(JSON.parse(text));
      },
      { timeout: WAIT_MS, polling: 100 },
      STATE_KEY,
      check.toString(),
    );
  } catch (e) {
    last = await storedState(page).catch(() => null);
    throw new Error(`timed out waiting for ${what}: ${e.message}\nstored: ${JSON.stringify(last)?.slice(0, 2000)}`);
  }
  return storedState(page);
}

describe('browser mode', { timeout: bound(120000) }, () => {
  let server;
  let browser;
  let page;
  let profileDir;
  const pageErrors = [];

  before(async () => {
    ({ server, browser, page, dir: profileDir } = await openBrowserPage('kivoro-browser-', { pageErrors, waitMs: WAIT_MS }));
    await page.goto(server.url, { waitUntil: 'load', timeout: WAIT_MS });
  });

  after(async () => {
    await closeBrowserPage({ server, browser, dir: profileDir });
  });

  test('a fresh page starts in Indonesian and asks for onboarding', async () => {
    await page.waitForSelector('[data-testid="kivoro-main"]');
    const state = await waitForState(page, 'the first stored state', (s) => s.config && s.profile);
    assert.equal(state.config.language, 'id');
    assert.equal(state.onboarding_needed, true);
    assert.deepEqual([state.profile.hunger, state.profile.energy], [85, 90]);
    await page.waitForSelector('[data-testid="kivoro-onboarding"]');
    // The resize corner is drawn inside the card, where the pointer can find it.
    const corner = await page.$eval('[data-testid="kivoro-onboarding-resize"]', (el) => {
      const r = el.getBoundingClientRect();
      const card = el.closest('[data-testid="kivoro-onboarding"]').getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return { width: r.width, height: r.height, inside: r.right <= card.right && r.bottom <= card.bottom, text: el.textContent, onTop: hit === el };
    });
    assert.ok(corner.width >= 16 && corner.height >= 16 && corner.inside && corner.onTop && corner.text.trim() !== '', JSON.stringify(corner));
  });

  test('onboarding through the page stores the preferences and the greeting', async () => {
    await page.click('[data-testid="kivoro-onboarding-start"]');
    const state = await waitForState(page, 'onboarding', (s) => s.config.onboarding_completed === true);
    assert.equal(state.config.language, 'id');
    assert.equal(state.onboarding_needed, false);
    const greeting = state.recent_messages.at(-1);
    assert.equal(greeting.role, 'assistant');
    assert.equal(greeting.emotion, 'excited');
    assert.match(greeting.content, /^Halo .+, aku .+\. YOUR LIVING AI FRIEND ON DESKTOP\. Aku baru lahir hari ini/);
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true });
  });

  test('a chat message from the quick input gets its local reply', async () => {
    const input = await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])');
    const before = await storedState(page);
    const p = before.profile;
    const user = before.config.user_name?.trim() || 'teman';
    const expected = `${OPENERS_ID[(p.conversation_count + p.bond_level + p.hunger + p.energy) % 3]}Halo ${user}, aku standby buat nemenin kamu.`;

    await input.type('halo');
    await page.keyboard.press('Enter');
    const state = await waitForState(page, 'the chat reply', (s) => s.profile.conversation_count > 0);
    const [mine, reply] = state.recent_messages.slice(-2);
    assert.deepEqual([mine.role, mine.content], ['user', 'halo']);
    assert.deepEqual([reply.role, reply.content, reply.id], ['assistant', expected, mine.id + 1]);
    assert.equal(state.profile.conversation_count, p.conversation_count + 1);
    assert.deepEqual([state.profile.hunger, state.profile.energy], [p.hunger - 1, p.energy - 1]);
    await page.waitForFunction(
      (text) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent?.includes(text),
      { timeout: WAIT_MS },
      expected,
    );
  });

  test('a pet action changes the needs (through the engine in the page: the UI has no care controls yet)', async () => {
    const before = (await storedState(page)).profile;
    const fed = await engine(page, 'performPetAction', 'feed');
    assert.equal(fed.action, 'feed');
    assert.equal(fed.event.emotion, 'proud');
    assert.equal(fed.profile.hunger, Math.min(100, before.hunger + 42));
    assert.equal(fed.profile.energy, Math.min(100, before.energy + 20));
    assert.equal(fed.profile.level_xp, before.level_xp + 3);
    const played = await engine(page, 'performPetAction', 'play');
    assert.deepEqual([played.profile.hunger, played.profile.energy], [fed.profile.hunger - 7, fed.profile.energy - 7]);
    assert.equal((await storedState(page)).play_window_count, 1);
  });

  test('a reload keeps the state', async () => {
    const before = await storedState(page);
    await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
    await page.waitForSelector('[data-testid="kivoro-quick-chat"]');
    assert.equal(await page.$('[data-testid="kivoro-onboarding"]'), null);
    const payload = await engine(page, 'bootstrapBexo');
    assert.equal(payload.onboarding_needed, false);
    assert.equal(payload.config.language, 'id');
    assert.deepEqual(
      payload.recent_messages.map((m) => m.content),
      before.recent_messages.map((m) => m.content),
    );
    assert.deepEqual(
      [payload.profile.conversation_count, payload.profile.hunger, payload.profile.energy, payload.profile.bond_level],
      [before.profile.conversation_count, before.profile.hunger, before.profile.energy, before.profile.bond_level],
    );
  });

  const openView = async (which) => {
    if (!(await page.$(`[data-testid="kivoro-open-${which}"]`))) {
      const pet = await page.waitForSelector('[data-testid="kivoro-pet"]');
      const box = await pet.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    }
    await (await page.waitForSelector(`[data-testid="kivoro-open-${which}"]`)).click();
    // The full views load on demand: a busy machine may show the first frame before the view.
    await page.waitForSelector(`[data-testid^="kivoro-${which}"]`);
  };

  test('a mini-game played to a win runs the play action on the pet', async () => {
    await openView('games');
    await page.waitForSelector('[data-testid="kivoro-mini-games"]');
    const before = await storedState(page);
    await page.click('[data-testid="kivoro-game-logic_gate"]');
    await page.click('[data-testid="kivoro-games-start"]');
    for (let i = 0; i < 30; i += 1) {
      if ((await page.$eval('[data-testid="kivoro-games-wins"]', (el) => el.textContent)) !== '0') break;
      await page.click('[data-testid="kivoro-game-option-true"]:not([disabled])');
      await new Promise((r) => setTimeout(r, 50));
    }
    const state = await waitForState(page, 'the play action', (s) => s.play_window_count > 0 && s.recent_messages.length > 0);
    assert.equal(state.play_window_count, before.play_window_count + 1);
    assert.deepEqual([state.profile.hunger, state.profile.energy], [before.profile.hunger - 7, before.profile.energy - 7]);
    await page.click('[data-testid="kivoro-games-close"]');
  });

  test('a preference changed in the settings screen survives a reload', async () => {
    await openView('settings');
    await page.waitForSelector('[data-testid="kivoro-settings"]');
    await page.select('[data-testid="kivoro-settings-communication"]', 'slang');
    await page.select('[data-testid="kivoro-settings-voice"]', 'robot_m2');
    await waitForState(page, 'the stored preferences', (s) => s.config.communication_style === 'slang' && s.config.voice_profile === 'robot_m2');
    await page.reload({ waitUntil: 'load', timeout: WAIT_MS });
    await openView('settings');
    const shown = await page.$eval('[data-testid="kivoro-settings-communication"]', (el) => el.value);
    assert.equal(shown, 'slang');
    // The panel's notice line leaves the settings header (and its Done button) clear.
    await page.select('[data-testid="kivoro-settings-personality"]', 'heart');
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-panel-notice"]')?.textContent === 'Perubahan tersimpan');
    const [notice, header] = await Promise.all(
      ['[data-testid="kivoro-panel-notice"]', '[data-testid="kivoro-settings"] > header'].map((sel) =>
        page.$eval(sel, (el) => {
          const r = el.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom };
        }),
      ),
    );
    assert.ok(notice.top >= header.bottom, `notice ${JSON.stringify(notice)} over the header ${JSON.stringify(header)}`);
  });

  test('a reset from the settings screen starts over, and an English onboarding greets in English', async () => {
    page.once('dialog', (d) => void d.accept());
    await page.click('[data-testid="kivoro-settings-reset"]');
    await page.waitForSelector('[data-testid="kivoro-onboarding"]');
    await waitForState(page, 'the reset', (s) => s.onboarding_needed === true && s.config.onboarding_completed === false);
    // The panel is gone, so the reset's result is told on the onboarding screen.
    const told = await page.waitForSelector('[data-testid="kivoro-onboarding-notice"]');
    assert.equal(await told.evaluate((el) => el.textContent), 'Reset akun selesai. Yuk mulai lagi dari onboarding.');
    await page.click('[data-testid="kivoro-onboarding-lang-en"]');
    await page.type('[data-testid="kivoro-onboarding-user-name"]', ' Sam ');
    await page.click('[data-testid="kivoro-onboarding-start"]');
    const state = await waitForState(page, 'the English onboarding', (s) => s.config.onboarding_completed === true);
    assert.deepEqual([state.config.language, state.config.user_name], ['en', 'Sam']);
    const greeting = state.recent_messages.at(-1);
    assert.equal(greeting.role, 'assistant');
    assert.match(greeting.content, /Sam/);
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true });
  });

  test('the page raised no uncaught error', () => {
    assert.deepEqual(pageErrors, []);
  });
});
