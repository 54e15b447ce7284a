// What the settings screen tells a person in a build without a speech key, a cloud or an update
// key: the voice test says no voice service is set up (as onboarding does), feedback says the
// cloud is off, and no text names a build setting. Auto start, ticked in a copy that runs from its
// build folder, goes back off, stays off in the store, writes no entry and says why. In both
// languages.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appBinary, makeHome, onboard, PREFERENCES, removeHome, shellInvoke, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

const WORDS = {
  en: {
    noVoice: 'No voice service is set up yet, so Kivoro cannot speak out loud. Text chat still works.',
    feedbackOff: 'Cloud is not enabled yet, so feedback cannot be sent.',
    updatesOff: 'Updates are not available in this build: it was made without the key that checks new versions.',
    autoStartBuildFolder: 'Auto start launches an installed Kivoro (its package or an unpacked release). This copy runs from its build folder, so auto start stays off.',
  },
  id: {
    noVoice: 'Layanan suara belum diatur, jadi Kivoro belum bisa ngomong pakai suara. Chat teks tetap jalan kok.',
    feedbackOff: 'Cloud belum aktif, jadi masukan belum bisa dikirim.',
    updatesOff: 'Update tidak tersedia di build ini: build ini dibuat tanpa kunci untuk memeriksa versi baru.',
    autoStartBuildFolder: 'Auto boot hanya menyalakan Kivoro yang terpasang (dari paket atau rilis yang diekstrak). Kivoro ini jalan dari folder build, jadi auto boot tetap mati.',
  },
};

describe('the settings screen of a build without services', { timeout: bound(240000) }, () => {
  let home;
  let app;
  const notice = () => app.page.$eval('[data-testid="kivoro-panel-notice"]', (el) => el.textContent).catch(() => '');
  const press = async (selector) => {
    const el = await app.page.waitForSelector(selector);
    await el.evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await el.click();
  };

  before(async () => {
    home = makeHome();
    app = await startApp(home);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  const openSettings = async (language) => {
    const { page } = app;
    const pet = await onboard(page, { preferences: { ...PREFERENCES, language, muted: false }, waitFor: '[data-testid="kivoro-pet"]' });
    const box = await pet.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
    await press('[data-testid="kivoro-open-settings"]');
    return page.waitForSelector('[data-testid="kivoro-settings"]');
  };

  for (const language of ['en', 'id']) {
    test(`says what is missing in words (${language})`, async () => {
      const { page } = app;
      const settings = await openSettings(language);
      const words = WORDS[language];

      await press('[data-testid="kivoro-settings-voice-test"]');
      await waitFor('the voice test result', async () => (await notice()) === words.noVoice, 15000, 100).catch(async (e) => {
        throw new Error(`${e.message}: the notice says ${JSON.stringify(await notice())}`);
      });

      const field = await page.waitForSelector('[data-testid="kivoro-settings-feedback"]');
      await field.evaluate((e) => e.scrollIntoView({ block: 'center' }));
      await field.type('the pet is lovely');
      await press('[data-testid="kivoro-settings-feedback-send"]');
      await waitFor('the feedback result', async () => (await notice()) === words.feedbackOff, 15000, 100);

      const text = await settings.evaluate((el) => el.textContent);
      assert.ok(text.includes(words.updatesOff), text);
      assert.doesNotMatch(text, /KIVORO_|_URL|_KEY|PUBKEY/);
    });
  }

  const inBuildFolder = existsSync(path.join(path.dirname(appBinary), 'CMakeCache.txt'));
  for (const language of ['en', 'id']) {
    test(`auto start in a build folder goes back off and says why (${language})`, { skip: !inBuildFolder && `${appBinary} is not in a build folder` }, async () => {
      const { page } = app;
      await openSettings(language);
      const autoStart = '[data-testid="kivoro-settings-auto-start"]';
      await press(autoStart);
      const words = WORDS[language].autoStartBuildFolder;
      await waitFor('the auto start refusal', async () => (await notice()) === words, 15000, 100).catch(async (e) => {
        throw new Error(`${e.message}: the notice says ${JSON.stringify(await notice())}`);
      });
      assert.equal(await page.$eval(autoStart, (el) => el.checked), false, 'the box is off again');
      const stored = await shellInvoke(page, 'bootstrap_bexo');
      assert.ok(stored.ok, stored.error);
      assert.equal(stored.value.config.auto_start, false, 'the stored setting is off');
      assert.equal(existsSync(path.join(home, '.config', 'autostart')), false, 'no entry is written');
    });
  }
});
