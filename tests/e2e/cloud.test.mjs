// The cloud account in the real window against the loopback cloud stub: signing in through the
// settings screen keeps the session in a real Secret Service (gnome-keyring in a D-Bus session
// of its own), a pet action reaches the stub as state, signing out removes the session, and a
// refused password or session signs the user out. Needs a test build (KIVORO_TEST_OVERRIDES).
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, removeHome, shellInvoke, sleep, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { startKeyring } from './keyring.mjs';
import { startCloudServer } from '../support/cloud_server.mjs';
import { bound } from './bounds.mjs';

const SESSION = 'kivoro-cloud-session-v1';

describe('the cloud account in the real window', { timeout: bound(300000) }, () => {
  let home;
  let stub;
  let keyring;
  let app;
  let user;
  const page = () => app.page;
  const credential = async () => {
    const got = await shellInvoke(page(), 'plugin:credentials|get', { name: SESSION });
    assert.ok(got.ok, got.error);
    return got.value ? JSON.parse(got.value) : null;
  };
  const settingsNotice = () => page().$eval('[data-testid="kivoro-panel-notice"]', (el) => el.textContent).catch(() => '');
  const waitNotice = (text) => waitFor(`notice "${text}"`, async () => (await settingsNotice()) === text, 20000, 200);
  const accountText = () => page().$eval('[data-testid="kivoro-settings-account"]', (el) => el.textContent);

  const openSettings = async () => {
    if (await page().$('[data-testid="kivoro-settings"]')) return;
    if (!(await page().$('[data-testid="kivoro-open-settings"]'))) {
      const pet = await page().waitForSelector('[data-testid="kivoro-pet"]');
      const box = await pet.boundingBox();
      await page().mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    }
    await (await page().waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) })).click();
    await page().waitForSelector('[data-testid="kivoro-settings"]');
  };
  const signIn = async (username, password) => {
    await openSettings();
    const form = '[data-testid="kivoro-settings-account"]';
    for (const [label, text] of [['Username', username], ['Password', password]]) {
      const field = await page().waitForSelector(`${form} input[aria-label="${label}"]`);
      await field.click({ clickCount: 3 });
      await page().keyboard.press('Backspace');
      await field.type(text);
    }
    await page().click(`${form} button[type="submit"]`);
  };

  before(async () => {
    home = makeHome();
    stub = await startCloudServer();
    user = stub.addUser('ana_cloud', 'password123', 'Ana');
    keyring = await startKeyring(home);
    app = await startApp(home, { env: { DBUS_SESSION_BUS_ADDRESS: keyring.address } });
    await onboard(page(), {
      // The page reads the stub's address before it starts; the alert of a sign-in is recorded.
      beforeReload: (p) =>
        p.evaluateOnNewDocument((settings) => {
          window.__KIVORO_CLOUD_SETTINGS__ = settings;
          window.__alerts = [];
          window.alert = (text) => window.__alerts.push(String(text));
        }, { baseUrl: stub.baseUrl, apiKey: stub.apiKey }),
      waitFor: '[data-testid="kivoro-pet"]',
    });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (keyring) await keyring.stop();
    if (stub) await stub.close();
    if (home) removeHome(home);
  });

  test('a configured cloud starts with an implicit account, kept in the credential store until signed out', async () => {
    const upsert = await waitFor('the implicit account', () => stub.callsTo('POST /v1/users/upsert')[0], 20000, 200);
    assert.equal(upsert.origin, 'kivoro://localhost');
    assert.match(upsert.body.email, /^ana\.[a-z0-9]{12}@/);
    const implicit = await waitFor('the implicit session', () => credential(), 10000, 250);
    assert.equal(implicit.token, stub.users.find((u) => u.email === upsert.body.email).token);
    await openSettings();
    await waitFor('the implicit status', async () => (await accountText()).includes('Status: Logged in (@user)'), 10000);
    // Signing in over it is refused until the user signs out.
    await (await page().waitForSelector('[data-testid="kivoro-settings-account"] button')).click();
    await waitNotice('Cloud account logged out.');
    assert.equal(await credential(), null);
    assert.equal(await page().evaluate((k) => localStorage.getItem(k), SESSION), null);
  });

  test('a wrong password is refused and nothing is stored', async () => {
    await openSettings();
    await waitFor('the signed-out explanation', async () => (await accountText()).includes('Login to continue progress automatically'), 10000);
    await signIn('ana_cloud', 'wrong-password');
    await waitNotice('Invalid username or password.');
    assert.equal(stub.callsTo('POST /v1/auth/login').at(-1).body.username, 'ana_cloud');
    assert.equal(await credential(), null);
    assert.match(await accountText(), /Status: Not logged in/);
  });

  test('signing in keeps the session in the credential store and a pet action reaches the cloud', async () => {
    await signIn('  Ana_Cloud ', 'password123');
    await waitNotice('Login successful. Sync is now active for @ana_cloud.');
    await waitFor('the signed-in status', async () => (await accountText()).includes('Status: Logged in (@ana_cloud)'), 10000);
    const session = await credential();
    assert.equal(session.userId, user.id);
    assert.equal(session.token, user.token);
    // Never in page storage inside the shell.
    assert.equal(await page().evaluate((k) => localStorage.getItem(k), SESSION), null);
    assert.deepEqual(await page().evaluate(() => window.__alerts), ['Login successful. Sync is now active for @ana_cloud.']);

    // The page's origin and the preflight of its custom headers, as the stub saw them.
    const login = stub.callsTo('POST /v1/auth/login').at(-1);
    assert.equal(login.origin, 'kivoro://localhost');
    const preflight = stub.preflights.find((p) => p.path === '/v1/state/sync');
    assert.ok(preflight, 'a preflight before the state call');
    assert.equal(preflight.origin, 'kivoro://localhost');
    for (const header of ['content-type', 'x-api-key', 'x-user-id', 'x-user-session']) assert.match(preflight.headers, new RegExp(header));

    await page().click('[data-testid="kivoro-settings-done"]');
    await page().waitForSelector('[data-testid="kivoro-action-feed"]');
    const db = path.join(dataDir(home), 'poddo.sqlite3');

    // A message typed in the panel, answered by the core, before the meal.
    const summariesFrom = stub.callsTo('POST /v1/conversation-summaries').length;
    const memoriesFrom = stub.callsTo('POST /v1/memories').length;
    const typed = 'halo dari panel, apa kabar hari ini?';
    await (await page().waitForSelector('[data-testid="kivoro-composer-input"]')).type(typed);
    await page().click('[data-testid="kivoro-send"]');
    const [[reply]] = await waitFor('the stored reply', () => {
      const rows = sql(db, "SELECT content FROM messages WHERE role = 'assistant' AND id > (SELECT max(id) FROM messages WHERE role = 'user' AND content = ?)", [typed]);
      return rows.length > 0 ? rows : null;
    }, 20000, 200);
    await waitFor('the send finished', async () => !(await page().$('[data-testid="kivoro-thinking"]')), 20000, 200);
    const lastLine = () => sql(db, "SELECT id, content FROM messages WHERE role = 'assistant' ORDER BY id DESC LIMIT 1")[0];
    const [beforeId] = lastLine() ?? [0];
    await page().click('[data-testid="kivoro-action-feed"]');
    const [, line] = await waitFor('the pet\'s answer to the meal', () => {
      const row = lastLine();
      return row && row[0] !== beforeId ? row : null;
    }, 10000);
    const [[mood, activity]] = sql(db, 'SELECT mood, activity_state FROM bexo_profile');
    assert.equal(activity, 'feeding');
    // The push after the change carries the profile and the new turn as a summary.
    await waitFor('the summary with the meal', () => stub.callsTo('POST /v1/conversation-summaries').some((r) => r.body.summary.includes(line)), 15000, 200);
    // The typed message, its reply and the meal reached the cloud in chat order, each once.
    const summaries = stub.callsTo('POST /v1/conversation-summaries').slice(summariesFrom).map((r) => r.body.summary).join('\n');
    const turns = [`Ana: ${typed}`, `Kivoro: ${reply}`, `Kivoro: ${line}`];
    for (const turn of turns) assert.equal(summaries.split(turn).length - 1, 1, `once: ${turn}`);
    const at = turns.map((turn) => summaries.indexOf(turn));
    assert.deepEqual(at, [...at].sort((a, b) => a - b));
    const memories = stub.callsTo('POST /v1/memories').slice(memoriesFrom).map((r) => r.body.content);
    assert.deepEqual(memories, [typed]);
    const posted = await waitFor('the meal in the activity feed', () => stub.callsTo('POST /v1/social/activity').at(-1), 10000, 200);
    assert.equal(posted.body.activity_type, 'feed');
    assert.equal(posted.body.metadata.mood, mood);
    const pushed = stub.states.get(user.id);
    assert.equal(pushed.profile.mood, mood);
    assert.equal(pushed.companion.custom_pet_name, 'Kivoro');
    assert.equal(pushed.config.user_name, 'Ana');
    const sync = stub.callsTo('POST /v1/state/sync').at(-1);
    assert.equal(sync.headers['x-user-id'], String(user.id));
    assert.equal(sync.headers['x-user-session'], session.token);
  });

  test('signing out tells the cloud and removes the session', async () => {
    const token = (await credential()).token;
    await openSettings();
    const logout = await page().waitForSelector('[data-testid="kivoro-settings-account"] button');
    assert.equal(await logout.evaluate((el) => el.textContent), 'Logout');
    await logout.click();
    await waitNotice('Cloud account logged out.');
    assert.equal(stub.callsTo('POST /v1/auth/logout').at(-1).headers['x-user-session'], token);
    assert.equal(await credential(), null);
    assert.match(await accountText(), /Status: Not logged in/);
    // No implicit account is made behind the user's back after signing out.
    await sleep(2500);
    assert.equal(stub.callsTo('/v1/users/upsert').length, 1);
  });

  test('a session the cloud refuses signs the user out', async () => {
    // The push right after signing in is refused: the session goes, no implicit account comes.
    stub.fail('POST /v1/state/sync', 401);
    stub.fail('POST /v1/pets/upsert', 401);
    await signIn('ana_cloud', 'password123');
    await waitNotice('Login successful. Sync is now active for @ana_cloud.');
    await waitFor('the refused push', () => stub.requests.some((r) => r.path === '/v1/state/sync' && r.headers['x-user-session'] === user.token), 15000, 200);
    await waitFor('the removed session', async () => (await credential()) === null, 10000, 250);
    await waitFor('the signed-out status', async () => (await accountText()).includes('Status: Not logged in'), 10000);
    stub.clearFaults();
    assert.equal(stub.callsTo('/v1/users/upsert').length, 1);
  });
});
