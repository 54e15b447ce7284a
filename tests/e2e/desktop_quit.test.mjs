// Quitting from the keyboard, as a person does on a desktop: Ctrl+Q in the pet's window ends
// the app cleanly, and the next start takes the data folder again.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, PREFERENCES, realClick, removeHome, screenRect, shellInvoke, sql, startApp, startDesktop, stopApp, waitFor, xdotool } from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';

describe('quitting with Ctrl+Q on a desktop', { timeout: bound(180000) }, () => {
  let home;
  let desktop;
  let app;

  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    app = await startApp(home);
    assert.ok((await shellInvoke(app.page, 'complete_onboarding', PREFERENCES)).ok);
    await app.page.reload();
    await app.page.waitForSelector(`${PET} svg`);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (desktop) await desktop.stop();
    if (home) removeHome(home);
  });

  test('ends the app with status 0, and a new start opens the same store', async () => {
    const pet = await screenRect(app.page, PET);
    // A click on the pet gives its window the keyboard.
    await realClick(app, pet.x, pet.y);
    await waitFor('the window focused', () => app.page.evaluate(() => document.hasFocus()), 10000);
    xdotool('key', 'ctrl+q');
    const ended = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), bound(10000)))]);
    assert.deepEqual(ended, { code: 0, signal: null }, app.log());
    assert.equal(sql(path.join(dataDir(home), 'poddo.sqlite3'), 'PRAGMA integrity_check')[0][0], 'ok');

    app = await startApp(home);
    await app.page.waitForSelector(`${PET} svg`);
    assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
  });
});
