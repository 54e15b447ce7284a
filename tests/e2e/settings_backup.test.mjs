// The real application: onboarding typed and clicked through its screen, a preference changed
// in the settings screen kept across a restart, and the backup written to the path the save
// dialog chose and loaded back from it (the dialogs answer the test path).
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { clickText, dataDir, makeHome, removeHome, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

const PREFS_SQL = 'SELECT language, user_name, poddo_name, muted, personality_style, onboarding_completed FROM settings WHERE id = 1';
// The stored choices and progress (not the clocks that move by themselves).
const SETTINGS_COLUMNS =
  'language, user_name, user_about, poddo_name, muted, sound_effects_enabled, voice_profile, personality_style, communication_style, output_volume, speech_rate, auto_start, onboarding_completed';
const PROFILE_COLUMNS = 'created_at, bond_level, level, level_xp, conversation_count, active_days, milestone_data, growth_stage';

describe('onboarding, settings and backup in the real window', { timeout: bound(300000) }, () => {
  let home;
  let app;
  let db;
  let backupPath;

  const start = async () => {
    app = await startApp(home, { env: { KIVORO_TEST_DIALOG_PATH: backupPath } });
    await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
  };
  const restart = async () => {
    await stopApp(app);
    await start();
  };
  const noticeText = () => app.page.$eval('[data-testid="kivoro-panel-notice"]', (el) => el.textContent).catch(() => '');
  const waitNotice = (what, check) => waitFor(what, async () => check(await noticeText()), 20000, 200);
  const openSettings = async () => {
    const page = app.page;
    if (!(await page.$('[data-testid="kivoro-open-settings"]'))) {
      const pet = await page.waitForSelector('[data-testid="kivoro-pet"]');
      const box = await pet.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    }
    await (await page.waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) })).click();
    await page.waitForSelector('[data-testid="kivoro-settings"]');
  };

  before(async () => {
    home = makeHome();
    db = path.join(dataDir(home), 'poddo.sqlite3');
    backupPath = path.join(home, 'chosen', 'my backup.kivoro');
    await import('node:fs').then((fs) => fs.mkdirSync(path.dirname(backupPath), { recursive: true }));
    await start();
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('onboarding closed half-way stores nothing and shows again on the next start', async () => {
    const name = await app.page.waitForSelector('[data-testid="kivoro-onboarding-user-name"]');
    await name.type('Half Way');
    await restart();
    const field = await app.page.waitForSelector('[data-testid="kivoro-onboarding-user-name"]');
    assert.equal(await field.evaluate((el) => el.value), '');
    assert.deepEqual(sql(db, PREFS_SQL), [['id', null, 'Kivoro', 0, 'balance', 0]]);
  });

  test('onboarding typed and clicked ends in the pet view with the choices stored', async () => {
    const page = app.page;
    await page.click('[data-testid="kivoro-onboarding-lang-en"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-onboarding-start"]')?.textContent === 'Bring Kivoro to Life');
    await page.type('[data-testid="kivoro-onboarding-user-name"]', '  Ana 🌟 ');
    const pet = await page.$('[data-testid="kivoro-onboarding-pet-name"]');
    await pet.click({ clickCount: 3 });
    await page.keyboard.press('Backspace');
    await pet.type('  Bobo ');
    // The texts follow the nickname while it is typed.
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-onboarding-start"]')?.textContent === 'Bring Bobo to Life');
    // Without a speech key the voice test says why it stays silent, naming the pet as typed.
    await clickText(page, 'button', 'Test Voice');
    await page.waitForFunction(
      () => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent.includes('No voice service is set up yet, so Bobo cannot speak out loud. Text chat still works.'),
      { timeout: bound(10000) },
    );
    await page.click('[data-testid="kivoro-onboarding-muted"]');
    await page.select('[data-testid="kivoro-onboarding-personality"]', 'work');
    await page.click('[data-testid="kivoro-onboarding-start"]');
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true, timeout: bound(20000) });
    await page.waitForSelector('[data-testid="kivoro-quick-chat"]');
    assert.deepEqual(sql(db, PREFS_SQL), [['en', 'Ana 🌟', 'Bobo', 1, 'work', 1]]);
    const [greeting] = sql(db, "SELECT role, emotion FROM messages ORDER BY id DESC LIMIT 1");
    assert.deepEqual(greeting, ['assistant', 'excited']);
  });

  test('a style changed in the settings screen is in the store after a restart', async () => {
    await openSettings();
    await app.page.select('[data-testid="kivoro-settings-personality"]', 'heart');
    await waitNotice('"Changes saved"', (t) => t === 'Changes saved');
    await restart();
    assert.equal(sql(db, PREFS_SQL)[0][4], 'heart');
  });

  test('the backup goes to the chosen path and loads back from it', async () => {
    await openSettings();
    await app.page.click('[data-testid="kivoro-settings-export"]');
    await waitNotice('the export notice', (t) => t === `Backup saved successfully to:\n${backupPath}`);
    assert.ok(existsSync(backupPath));
    const saved = readFileSync(backupPath, 'utf8');
    assert.ok(saved.length > 100);

    // Renamed after the backup, then restored from it.
    const nick = await app.page.$('[data-testid="kivoro-settings-pet-name"]');
    await nick.click({ clickCount: 3 });
    await nick.type('Zed');
    await app.page.click('[data-testid="kivoro-settings-pet-name-save"]');
    await waitFor('the new name stored', () => sql(db, PREFS_SQL)[0][2] === 'Zed');
    await app.page.click('[data-testid="kivoro-settings-import"]');
    await waitNotice('the import notice', (t) => t === 'Backup loaded successfully. Progress and memory have been restored.');
    assert.equal(sql(db, PREFS_SQL)[0][2], 'Bobo');
  });

  test('a broken backup file shows the fixed failure text and leaves the pet unchanged', async () => {
    writeFileSync(backupPath, 'this is not a backup');
    const before = sql(db, PREFS_SQL);
    const messages = sql(db, 'SELECT COUNT(*) FROM messages');
    const button = await app.page.$('[data-testid="kivoro-settings-import"]');
    await button.evaluate((el) => el.scrollIntoView());
    await button.click();
    const text = await waitNotice('the failure notice', (t) => (t.startsWith('Failed to load backup.') ? t : null));
    assert.equal(text, 'Failed to load backup. Please make sure this is a valid Kivoro backup file.');
    assert.deepEqual(sql(db, PREFS_SQL), before);
    assert.deepEqual(sql(db, 'SELECT COUNT(*) FROM messages'), messages);
  });

  test('a backup name that links to the app\'s own environment is refused with its reason', async () => {
    rmSync(backupPath);
    symlinkSync('/proc/self/environ', backupPath);
    const before = sql(db, PREFS_SQL);
    const button = await app.page.$('[data-testid="kivoro-settings-import"]');
    await button.evaluate((el) => el.scrollIntoView());
    await button.click();
    const text = await waitNotice('the refusal notice', (t) => (t.startsWith('For safety') ? t : null));
    assert.equal(text, 'For safety, I do not read system files (such as /proc, /sys or /dev). Please choose another file.');
    assert.deepEqual(sql(db, PREFS_SQL), before);
  });

  test('a reset whose confirmation is declined changes nothing in the store', async () => {
    await stopApp(app);
    app = await startApp(home, { env: { KIVORO_TEST_DIALOG_PATH: backupPath, KIVORO_TEST_DIALOG_CONFIRM: 'no' } });
    await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
    await openSettings();
    const store = () => ({
      settings: sql(db, `SELECT ${SETTINGS_COLUMNS} FROM settings`),
      profile: sql(db, `SELECT ${PROFILE_COLUMNS} FROM bexo_profile`),
      messages: sql(db, 'SELECT id, role, content, emotion FROM messages ORDER BY id'),
      memories: sql(db, 'SELECT id, memory_type, content FROM memories ORDER BY id'),
    });
    const before = store();
    assert.equal(before.settings[0].at(-1), 1, 'onboarding was completed');
    const button = await app.page.$('[data-testid="kivoro-settings-reset"]');
    await button.evaluate((el) => el.scrollIntoView());
    await button.click();
    await waitNotice('the cancel notice', (t) => t === 'Account reset canceled.');
    assert.deepEqual(store(), before);
    // Still the pet's screens, not the onboarding.
    assert.equal(await app.page.$('[data-testid="kivoro-onboarding"]'), null);
    await restart();
    assert.equal(await app.page.$('[data-testid="kivoro-onboarding"]'), null);
    assert.deepEqual(store().settings, before.settings);
  });
});
