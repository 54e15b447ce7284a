// The real window against a hostile cloud (the loopback stub's hostile twin): a body far too
// large, replies of the wrong types, arrays nested 100,000 deep, progress numbers out of every
// range, markup in names, user names and friend messages, and a body that never ends. After each
// the application runs, `bootstrap_bexo` answers, the page draws frames, the store holds what it
// held (or the clamped values of a restore) and no element of the hostile markup exists. Needs a
// test build (KIVORO_TEST_OVERRIDES) for the stub's address.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { clickText, dataDir, framesDrawn, makeHome, onboard, removeHome, shellInvoke, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { startKeyring } from './keyring.mjs';
import { deep, endless, huge, json, raw, startHostileCloudServer } from '../support/hostile_cloud_server.mjs';
import { bound } from './bounds.mjs';

const COUNTER_MAX = 2_000_000_000;
// Markup that would run, or leave an element behind, if any of it were drawn as HTML.
// Each fits the 36 characters of a name.
const MARK = 'kivoro-hostile';
const IMG = '<img src=x onerror=__hr=1>';
const SCRIPT = '<script>__hr=2</script>';
const BOLD = `<b class="${MARK}">Bo</b>`;

// Columns that move with the clock, the window's own geometry, the mood the pet's needs give and
// the milestones the pet celebrates on its own while a test runs.
const UNCOMPARED = new Set([
  'last_seen_at', 'last_hunger_at', 'last_energy_at', 'last_level_decay_at', 'active_session_started_at',
  'last_nudge_at', 'last_wellness_nudge_at', 'updated_at', 'position_x', 'position_y', 'width', 'height', 'pet_x', 'pet_y', 'mood',
  'milestone_data',
]);

describe('the real window against a hostile cloud', { timeout: bound(600000) }, () => {
  let home;
  let stub;
  let keyring;
  let app;
  let db;
  const page = () => app.page;

  const columns = (table) => sql(db, `SELECT name FROM pragma_table_info('${table}')`).map(([name]) => name).filter((c) => !UNCOMPARED.has(c));
  const rowsOf = (table) => {
    const names = columns(table);
    return sql(db, `SELECT ${names.join(', ')} FROM ${table} ORDER BY rowid`).map((row) => Object.fromEntries(names.map((n, i) => [n, row[i]])));
  };
  const storeRows = () => ({ profile: rowsOf('bexo_profile'), settings: rowsOf('settings'), memories: rowsOf('memories'), messages: rowsOf('messages') });
  // The store as before, `changed` aside; the pet may have added lines of its own meanwhile,
  // none of them from the cloud.
  const assertStore = (before, changed = {}) => {
    const now = storeRows();
    assert.deepEqual(now.profile, [{ ...before.profile[0], ...changed }]);
    assert.deepEqual(now.settings, before.settings);
    assert.deepEqual(now.memories, before.memories);
    assert.deepEqual(now.messages.slice(0, before.messages.length), before.messages);
    for (const m of now.messages) assert.doesNotMatch(m.content, new RegExp(MARK));
    assert.match(sql(db, 'SELECT mood FROM bexo_profile')[0][0], /^[a-z_]+$/);
  };

  // The application runs, its core answers and the page draws.
  const assertAlive = async () => {
    assert.equal(app.child.exitCode, null, 'the application is running');
    const boot = await shellInvoke(page(), 'bootstrap_bexo');
    assert.ok(boot.ok, boot.error);
    await framesDrawn(page());
    assert.ok(await page().$('[data-testid="kivoro-pet"]'), 'the pet is drawn');
  };
  const assertNoMarkup = async () => {
    const found = await page().evaluate((mark) => ({
      elements: document.querySelectorAll(`.${mark}, [onerror], img[src="x"], a[href^="javascript"]`).length,
      scripts: [...document.scripts].filter((s) => s.textContent.includes('__hr')).length,
      ran: window.__hr ?? 0,
    }), MARK);
    assert.deepEqual(found, { elements: 0, scripts: 0, ran: 0 });
  };

  const reload = async () => {
    await page().reload();
    await page().waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])', { timeout: bound(30000) });
  };
  // The first answer of a rule, once its connection has closed.
  const answered = (rule) =>
    waitFor(`the hostile answer to ${rule.match}`, () => {
      const [first] = stub.servedBy(rule);
      return first?.closedAt ? first : null;
    }, 30000, 100);
  const openPanel = async () => {
    if (await page().$('[data-testid="kivoro-panel"]')) return;
    const pet = await page().waitForSelector('[data-testid="kivoro-pet"]');
    const box = await pet.boundingBox();
    await page().mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    await page().waitForSelector('[data-testid="kivoro-panel"]');
  };
  // Waits for an element of `selector` whose text holds `text`; a time-out tells what was there.
  const waitForText = async (selector, text) => {
    try {
      await page().waitForFunction((s, t) => [...document.querySelectorAll(s)].some((e) => e.textContent.includes(t)), { timeout: bound(20000) }, selector, text);
    } catch (error) {
      const shown = await page().$$eval(selector, (list) => list.map((el) => el.textContent)).catch(() => []);
      throw new Error(`${text} not in ${selector}: ${JSON.stringify(shown).slice(0, 2000)} (${error.message})`);
    }
    return page().$$eval(selector, (list, t) => list.find((el) => el.textContent.includes(t)).textContent, text);
  };

  before(async () => {
    home = makeHome();
    stub = await startHostileCloudServer();
    // No state pulled unless a test sends one: the store then changes only by what a test sends.
    stub.answer('GET /v1/state/', json({ ok: true, data: {} }), Infinity);
    keyring = await startKeyring(home);
    app = await startApp(home, { env: { DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    await onboard(page(), { reload: false });
    await page().evaluateOnNewDocument((settings) => {
      window.__KIVORO_CLOUD_SETTINGS__ = settings;
    }, { baseUrl: stub.baseUrl, apiKey: stub.apiKey });
    await reload();
    await waitFor('the implicit account', () => stub.honest.users.find((u) => u.token), 20000, 200);
    db = path.join(dataDir(home), 'poddo.sqlite3');
  });

  after(async () => {
    if (app) await stopApp(app);
    if (keyring) await keyring.stop();
    if (stub) await stub.close();
    if (home) removeHome(home);
  });

  test('a body above the limit is refused and its reading stopped, declared or not', async () => {
    const before = storeRows();
    for (const answer of [huge(), huge({ declareLength: true })]) {
      // The next pull of the timer gets it (a reload would cut the reading short itself).
      const served = await answered(stub.answer('GET /v1/state/', answer));
      assert.equal(served.complete, false, 'the client hung up before the end');
      assert.ok(served.sent > 0 && served.sent < answer.total, `sent ${served.sent} of ${answer.total} bytes`);
      await assertAlive();
    }
    assertStore(before);
  });

  test('replies of the wrong types change nothing', async () => {
    const before = storeRows();
    const bodies = [
      raw('null'),
      json([]),
      json('ok'),
      json({ ok: 'true', data: { progress: { level: 9 } } }),
      json({ ok: true, data: [{ progress: { level: 9 } }] }),
      json({ ok: true, data: { user: [1], pet: 'x', settings: [], progress: null } }),
      json({ ok: null, data: null, error: null }),
      json({
        ok: true,
        data: {
          user: { preferred_language: ['en'], user_alias: 7, name: {} },
          pet: { custom_pet_name: ['Bex'], voice_type: 3, personality_type: null },
          settings: { volume: '50', scale: 'big', opacity: [], position_x: null, always_on_top: 'yes', auto_start: 1, input_device_id: {} },
          progress: { level: '99', level_xp: [5], hunger: { a: 1 }, energy: null, bond_points: true, mood: 7, total_conversations: '1e308', active_days: 'NaN', last_seen_at: 5 },
        },
      }),
    ];
    const lists = [json({ ok: true, data: 'list' }), json({ ok: true, data: { 0: {} } }), json({ ok: true, data: [null, 7, 'x', [], { rank: 'first', level: {}, user_name: 9 }] })];
    for (const [i, body] of bodies.entries()) {
      const rules = [
        stub.answer('GET /v1/state/', body),
        stub.answer('GET /v1/leaderboard', lists[i % lists.length]),
        stub.answer('GET /v1/experience', body),
      ];
      await reload();
      for (const rule of rules) await answered(rule);
      await assertAlive();
    }
    assertStore(before);
    assert.equal(await page().evaluate(() => document.body.innerText.includes('[object Object]')), false);
  });

  test('arrays nested 100,000 deep are refused or left unread', async () => {
    const before = storeRows();
    const rules = [
      stub.answer('GET /v1/state/', deep()),
      stub.answer('GET /v1/experience', deep({ field: 'feature_flags' })),
      stub.answer('GET /v1/leaderboard', deep()),
    ];
    await reload();
    for (const rule of rules) await answered(rule);
    await assertAlive();
    assertStore(before);
  });

  test('a restore with every number out of range stores clamped values only', async () => {
    const before = storeRows();
    // 1e999 is a number JSON cannot hold: it parses as an infinity, which counts as no number.
    const rule = stub.answer('GET /v1/state/', raw(JSON.stringify({
      ok: true,
      data: {
        settings: { volume: 1e308, scale: 1e308, opacity: -1, position_x: 1e308, position_y: -1e308 },
        progress: { level: 1e308, level_xp: -1e308, total_conversations: 1e308, active_days: -3, bond_points: -1e308, hunger: 1e308, energy: 1e308, mood: 'NaN', last_seen_at: 'soon' },
      },
    }).replace('"energy":1e+308', '"energy":1e999')), Infinity);
    // Every pull gets the answer until the level is restored: a pull the page made just before
    // the reload would otherwise take it, and the reloaded page would restore the honest state.
    await reload();
    await answered(rule);
    await waitFor('the restored level', () => sql(db, 'SELECT level FROM bexo_profile')[0][0] === COUNTER_MAX, 20000, 200);
    rule.times = 0;
    // The page keeps the pulled scale and opacity (held to their ranges) and stores them with the
    // window's state.
    await waitFor('the window state stored', () => sql(db, 'SELECT scale, opacity FROM settings')[0].join() === '2.2,0.35', 30000, 250);
    assertStore({ ...before, settings: [{ ...before.settings[0], scale: 2.2, opacity: 0.35 }] }, {
      level: COUNTER_MAX,
      level_xp: 0,
      conversation_count: COUNTER_MAX,
      active_days: 1,
      bond_level: 0,
      hunger: 100,
    });
    await assertAlive();
    await openPanel();
    const shown = await page().$eval('[data-testid="kivoro-panel"]', (el) => el.innerText);
    assert.doesNotMatch(shown, /e\+|Infinity|NaN/);
    assert.match(shown, /2000000000/);
  });

  test('the core refuses progress outside its numbers and clamps what it takes', async () => {
    const before = storeRows();
    for (const args of [{ level: 1e308 }, { levelXp: -5 }, { hunger: 'NaN' }, { energy: 1.5 }, { activeDays: 4294967296 }, { bondLevel: [] }]) {
      const got = await shellInvoke(page(), 'merge_cloud_profile_progress', args);
      assert.equal(got.ok, false, JSON.stringify(args));
      assert.match(got.error, /invalid args/);
    }
    assertStore(before);
    const got = await shellInvoke(page(), 'merge_cloud_profile_progress', { hunger: 4000, bondLevel: 4000 });
    assert.ok(got.ok, got.error);
    assertStore(before, { hunger: 100, bond_level: 100 });
    await assertAlive();
  });

  test('markup in names, user names and friend messages is shown as text', async () => {
    const before = storeRows();
    const me = stub.honest.users.find((u) => u.token);
    const cy = stub.honest.addUser('cy_hostile', 'password123', IMG);
    stub.honest.states.set(cy.id, { companion: { custom_pet_name: BOLD }, profile: { level: 3 } });
    stub.honest.befriend(me.id, cy.id);
    stub.honest.social.online.add(cy.id);
    const line = `look ${IMG} ${SCRIPT} [x](javascript:__hr=3) ![y](javascript:__hr=4)`;
    stub.honest.social.chats.set(stub.honest.social.friends.get(me.id).get(cy.id), [
      { id: 1, sender_user_id: cy.id, message_text: line, attachments: [{ name: IMG, kind: 'image', mime_type: 'image/png', size_bytes: 10, preview_image_data_url: 'javascript:__hr=5' }], created_at: '2030-01-01T10:00:00Z' },
    ]);
    stub.answer('GET /v1/leaderboard', json({
      ok: true,
      data: [
        { rank: 1, user_id: cy.id, user_name: IMG, username: SCRIPT, companion_name: BOLD, avatar_theme: `"><${MARK}>`, level: 3 },
        { rank: 2, user_id: me.id, user_name: 'Ana', level: 1 },
      ],
    }), Infinity);

    await openPanel();
    await page().click('[data-testid="kivoro-open-leaderboard"]');
    const entry = await waitForText('[data-testid="kivoro-leaderboard-entry"]', IMG);
    for (const text of [IMG, `@${SCRIPT}`, BOLD]) assert.ok(entry.includes(text), `${text} in ${entry}`);
    await assertNoMarkup();
    await clickText(page(), '[data-testid="kivoro-leaderboard"] button', 'Close');

    await page().click('[data-testid="kivoro-open-social"]');
    await clickText(page(), '[data-testid="kivoro-social"] button', 'Friends (1)');
    const friend = await waitForText('[data-testid="kivoro-social-entry"]', IMG);
    assert.ok(friend.includes(BOLD), friend);
    await clickText(page(), '[data-testid="kivoro-social-entry"] button', 'Open');
    const message = await waitForText('[data-testid="kivoro-friend-message"]', IMG);
    assert.ok(message.includes(SCRIPT), message);
    assert.equal(await page().$$eval('[data-testid="kivoro-friend-message"] img', (list) => list.length), 0);
    await assertNoMarkup();
    await assertAlive();
    assertStore(before);
    stub.clearAnswers();
    stub.answer('GET /v1/state/', json({ ok: true, data: {} }), Infinity);
  });

  test('a body that never ends is given up at the time-out while the page goes on', async () => {
    const before = storeRows();
    // Every board call drips: the page may ask twice and let go of the first.
    const rule = stub.answer('GET /v1/leaderboard', endless(), Infinity);
    await openPanel();
    if (!(await page().$('[data-testid="kivoro-leaderboard"]'))) await page().click('[data-testid="kivoro-open-leaderboard"]');
    // While one drips, the core answers and the page draws.
    const started = await waitFor('an endless body under way', () => stub.servedBy(rule).find((s) => s.sent > 40 && s.closedAt === null), bound(30000), 100);
    await assertAlive();
    await waitFor('the client to give up', () => started.closedAt !== null, 30000, 200);
    assert.ok(started.closedAt - started.startedAt < bound(20000), `${started.closedAt - started.startedAt} ms`);
    rule.times = 0;
    await assertAlive();
    assertStore(before);
  });
});
