// The real application: core commands through the shell API, and the window geometry kept
// across a restart.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { makeHome, onboard, removeHome, settledWindow, shellInvoke, startApp, stopApp, waitFor, windowRect } from './harness.mjs';
import { bound } from './bounds.mjs';

const prefs = {
  language: 'en',
  userName: 'Rani',
  muted: false,
  soundEffectsEnabled: true,
  voiceProfile: 'robot_m1',
  personalityStyle: 'work',
  communicationStyle: 'formal',
  outputVolume: 0.5,
  speechRate: 1.25,
  autoStart: false,
};

describe('core commands', { timeout: bound(120000) }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('bootstrap_bexo answers the start-up snapshot', async () => {
    const answer = await shellInvoke(app.page, 'bootstrap_bexo');
    assert.ok(answer.ok, answer.error);
    assert.equal(answer.value.onboarding_needed, true);
    assert.deepEqual(answer.value.recent_messages, []);
    assert.equal(answer.value.config.poddo_name, 'Kivoro');
    assert.equal(answer.value.settings.width, 240);
  });

  test('update_preferences stores and answers the normalised preferences', async () => {
    const answer = await shellInvoke(app.page, 'update_preferences', { ...prefs, speechRate: 9 });
    assert.ok(answer.ok, answer.error);
    assert.equal(answer.value.language, 'en');
    assert.equal(answer.value.user_name, 'Rani');
    assert.equal(answer.value.speech_rate, 2.4);
    const again = await shellInvoke(app.page, 'bootstrap_bexo');
    assert.equal(again.value.config.voice_profile, 'robot_m1');
  });

  test('argument errors and unknown commands reject with their texts', async () => {
    assert.deepEqual(await shellInvoke(app.page, 'update_mute_mode', {}), {
      ok: false,
      error: 'invalid args `muted` for command `update_mute_mode`: command update_mute_mode missing required key muted',
    });
    assert.deepEqual(await shellInvoke(app.page, 'Bootstrap_bexo'), { ok: false, error: 'Command Bootstrap_bexo not found' });
    const fraction = await shellInvoke(app.page, 'apply_challenge_outcome', { success: true, xpGain: 1.5 });
    assert.match(fraction.error, /^invalid args `xpGain` for command `apply_challenge_outcome`: invalid type: floating point/);
  });
});

describe('window geometry', { timeout: bound(120000) }, () => {
  let home;
  after(() => home && removeHome(home));

  test('a captured window comes back at its place after a restart', async () => {
    home = makeHome();
    let app = await startApp(home);
    let placed;
    try {
      await onboard(app.page, { waitFor: '[data-testid="kivoro-pet"]', timeoutMs: 15000 });
      const compact = await settledWindow(app.page);
      assert.ok((await shellInvoke(app.page, 'plugin:window|set_position', { x: 420, y: 260 })).ok);
      placed = await waitFor('the move', async () => {
        const r = await windowRect(app.page);
        return r.x === 420 && r.y === 260 ? r : null;
      }, 5000);
      assert.equal(placed.width, compact.width);
      const captured = await shellInvoke(app.page, 'capture_window_state', { alwaysOnTop: true, scale: 1, opacity: 0.8 });
      assert.deepEqual(captured, { ok: true, value: null });
    } finally {
      await stopApp(app);
    }
    app = await startApp(home);
    try {
      await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(15000) });
      assert.deepEqual(await settledWindow(app.page), placed);
      const boot = await shellInvoke(app.page, 'bootstrap_bexo');
      assert.equal(boot.value.settings.scale, 1);
      assert.equal(boot.value.settings.opacity, 0.8);
    } finally {
      await stopApp(app);
    }
  });
});
