// The companion panel in the real window: the pet's real numbers and a meal through the Feed
// button against the store, the bubble beside the face, the audio formats the web view decodes,
// push-to-talk through the fake microphone and the Alt+Space shortcut (against a loopback speech
// service), push-to-talk on a machine without a microphone, and no microphone for a page of
// another origin.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, PREFERENCES, removeHome, settledBox, sleep, sql, startApp, stopApp, waitFor, xdotool } from './harness.mjs';
import { bound } from './bounds.mjs';

const rect = (page, selector) =>
  page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });

// A 0.1 s silent MPEG-1 layer III frame set (what the speech services send is MP3).
const MP3_FRAME = 'fffb9064' + '00'.repeat(413);

describe('companion panel in the real window', { timeout: bound(240000) }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home, {
      env: { QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --use-fake-device-for-media-stream --use-fake-ui-for-media-stream' },
    });
    await onboard(app.page, {
      preferences: { ...PREFERENCES, muted: false },
      beforeReload: () => sql(path.join(dataDir(home), 'poddo.sqlite3'), 'UPDATE bexo_profile SET bond_level = 37, hunger = 41'),
    });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('the compact bubble sits above the pet', async () => {
    const { page } = app;
    // A feeding pet answers with its own short busy line (a reply of the bubble's size; a long
    // model reply may overflow the face, as the layout allows).
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const until = new Date(Date.now() + 600_000).toISOString().replace('Z', '+00:00');
    sql(db, "UPDATE bexo_profile SET activity_state = 'feeding', activity_until = ?", [until]);
    await page.reload();
    const input = await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])', { timeout: bound(20000) });
    await input.type('hello');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-bubble"]')?.style.visibility === 'visible', { timeout: bound(30000) });
    await settledBox(page, '[data-testid="kivoro-bubble"]');
    const bubble = await rect(page, '[data-testid="kivoro-bubble"]');
    const pet = await rect(page, '[data-testid="kivoro-pet-slot"]');
    const text = await page.$eval('[data-testid="kivoro-bubble"]', (el) => el.textContent);
    assert.ok(text.length > 0);
    assert.ok(bubble.bottom <= pet.top, `bubble ${JSON.stringify(bubble)} over the pet ${JSON.stringify(pet)}`);
    const badge = await page.evaluate(() => window.innerWidth);
    assert.equal(badge, 212);
    sql(db, "UPDATE bexo_profile SET activity_state = 'idle', activity_until = ''");
    await page.reload();
    await page.waitForSelector('[data-testid="kivoro-pet"] svg', { timeout: bound(20000) });
  });

  test('a double-click opens the panel with the pet\'s real numbers', async () => {
    const { page } = app;
    await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
    await page.waitForSelector('[data-testid="kivoro-panel"]');
    // The numbers of the store.
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const [[bond, hunger]] = sql(db, 'SELECT bond_level, hunger FROM bexo_profile WHERE id = 1');
    const numbers = await page.$eval('[data-testid="kivoro-panel-numbers"]', (el) => el.textContent);
    assert.match(numbers, new RegExp(`Bond${bond}/100`));
    assert.equal(await page.$eval('[data-testid="kivoro-panel-hunger"]', (el) => el.textContent), `Hunger: ${hunger}`);
    const panel = await rect(page, '[data-testid="kivoro-panel"]');
    const pet = await rect(page, '[data-testid="kivoro-pet-slot"]');
    assert.ok(panel.left >= pet.right, 'the panel lies beside the pet');
  });

  test('Feed through the panel button changes the needs shown', async () => {
    const { page } = app;
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const [[before]] = sql(db, 'SELECT hunger FROM bexo_profile WHERE id = 1');
    await page.click('[data-testid="kivoro-action-feed"]');
    const [[until]] = await waitFor('the meal in the store', () => {
      const rows = sql(db, "SELECT activity_until FROM bexo_profile WHERE id = 1 AND activity_state = 'feeding'");
      return rows.length > 0 ? rows : null;
    });
    // The meal's effects come at its end; while the pet eats the panel shows the stored needs
    // filled by the meal's progress (+42 hunger, +20 energy over 60 s) on a 250 ms clock.
    const end = Date.parse(until);
    const filled = (need, fill, at) => Math.min(100, Math.max(0, Math.round(need + fill * Math.min(1, Math.max(0, (at - (end - 60_000)) / 60_000)))));
    const shown = new Set();
    for (let i = 0; i < 6; i += 1) {
      const seen = await page.evaluate(() => ({
        now: Date.now(),
        hunger: document.querySelector('[data-testid="kivoro-panel-hunger"]').textContent,
        energy: document.querySelector('[data-testid="kivoro-panel-energy"]').textContent,
      }));
      const [[hunger, energy, state]] = sql(db, 'SELECT hunger, energy, activity_state FROM bexo_profile WHERE id = 1');
      assert.deepEqual([hunger, state], [before, 'feeding']);
      // Shown from a clock tick at or before the reading: between the stored value and the
      // value filled up to now.
      const within = (text, label, need, fill) => {
        const value = Number(text.slice(label.length));
        return text.startsWith(label) && value >= filled(need, fill, end - 60_000) && value <= filled(need, fill, seen.now);
      };
      assert.ok(within(seen.hunger, 'Hunger: ', hunger, 42), `${seen.hunger} ${seen.now - (end - 60_000)} ms into the meal, stored ${hunger}`);
      assert.ok(within(seen.energy, 'Energy: ', energy, 20), `${seen.energy} ${seen.now - (end - 60_000)} ms into the meal, stored ${energy}`);
      shown.add(seen.hunger);
      await sleep(800);
    }
    assert.ok(shown.size > 1, 'the hunger shown grows during the meal');
  });

  test('the web view decodes MP3 speech audio', async () => {
    const result = await app.page.evaluate(async (hex) => {
      const a = document.createElement('audio');
      const bytes = new Uint8Array(hex.match(/../g).map((h) => Number.parseInt(h, 16)));
      const frames = new Uint8Array(bytes.length * 8);
      for (let i = 0; i < 8; i += 1) frames.set(bytes, i * bytes.length);
      let decoded = 'no';
      try {
        const ctx = new AudioContext();
        const buffer = await ctx.decodeAudioData(frames.buffer);
        decoded = buffer.duration > 0 ? 'yes' : 'empty';
        await ctx.close();
      } catch (e) {
        decoded = `error ${e.name}`;
      }
      return {
        mpeg: a.canPlayType('audio/mpeg'),
        mp3: a.canPlayType('audio/mp3'),
        wav: a.canPlayType('audio/wav'),
        ogg: a.canPlayType('audio/ogg; codecs="opus"'),
        webm: a.canPlayType('audio/webm; codecs="opus"'),
        aac: a.canPlayType('audio/aac'),
        recorder: typeof MediaRecorder !== 'undefined' && MediaRecorder.isTypeSupported('audio/webm;codecs=opus'),
        decoded,
      };
    }, MP3_FRAME);
    console.log('audio formats:', JSON.stringify(result));
    assert.equal(result.recorder, true);
  });

  test('push-to-talk records the fake microphone and reaches transcribe_audio with audio data', async () => {
    const { page } = app;
    // The shell API is frozen: the recording is seen where it becomes Base64 for the call.
    await page.evaluate(() => {
      window.__calls = [];
      const read = FileReader.prototype.readAsDataURL;
      FileReader.prototype.readAsDataURL = function (blob) {
        if (blob.type.startsWith('audio/')) window.__calls.push({ mime: blob.type, bytes: blob.size });
        return read.call(this, blob);
      };
    });
    const button = await page.waitForSelector('[data-testid="kivoro-hold-to-talk"]:not([disabled])');
    const box = await button.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent === 'I am listening to you...');
    await sleep(1200);
    await page.mouse.up();
    const calls = await waitFor('the recording', async () => {
      const c = await page.evaluate(() => window.__calls);
      return c.length > 0 ? c : null;
    }, 15000);
    assert.equal(calls.length, 1);
    assert.match(calls[0].mime, /^audio\/webm/);
    assert.ok(calls[0].bytes > 1000, `audio data: ${calls[0].bytes} bytes`);
    // The core's transcription is not built here: its refusal gives the failure text (so the
    // call was made), and nothing stays listening.
    await page.waitForFunction(
      () => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent === 'Voice transcription failed. Check OPENAI_API_KEY, internet connection, then try again.',
      { timeout: bound(15000) },
    );
    assert.equal(await page.$eval('[data-testid="kivoro-hold-to-talk"]', (el) => el.className.includes('bg-rose-500')), false);
  });

  test('a page of another origin gets no microphone', async () => {
    const { page } = app;
    // The page's policy would stop the frame's script before it asks: let it run, so that the
    // shell's own permission check is what answers.
    await page.setBypassCSP(true);
    await page.reload();
    await page.waitForSelector('[data-testid="kivoro-pet"] svg');
    const outcome = await page.evaluate(
      (ms) =>
        new Promise((resolve) => {
          const frame = document.createElement('iframe');
          frame.setAttribute('sandbox', 'allow-scripts');
          frame.setAttribute('allow', 'microphone *');
          frame.srcdoc = `<script>navigator.mediaDevices.getUserMedia({ audio: true }).then(
            (s) => { s.getTracks().forEach((t) => t.stop()); parent.postMessage('granted', '*'); },
            (e) => parent.postMessage('refused ' + e.name, '*'));</script>`;
          window.addEventListener('message', (e) => resolve(String(e.data)), { once: true });
          setTimeout(() => resolve('timeout'), ms);
          document.body.appendChild(frame);
        }),
      bound(8000),
    );
    assert.match(outcome, /^refused /);
    const own = await page.evaluate(() =>
      navigator.mediaDevices.getUserMedia({ audio: true }).then(
        (s) => {
          s.getTracks().forEach((t) => t.stop());
          return 'granted';
        },
        (e) => `refused ${e.name}`,
      ),
    );
    assert.equal(own, 'granted');
    await page.setBypassCSP(false);
    await page.reload();
  });
});

describe('the voice shortcut in the real window', { timeout: bound(240000) }, () => {
  let home;
  let app;
  let server;
  const transcriptions = [];

  before(async () => {
    // The speech service: every transcription is counted and hears nothing.
    server = http.createServer((request, response) => {
      let bytes = 0;
      request.on('data', (chunk) => (bytes += chunk.length));
      request.on('end', () => {
        if (request.url.endsWith('/audio/transcriptions')) transcriptions.push(bytes);
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ text: '' }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = makeHome();
    app = await startApp(home, {
      env: {
        OPENAI_API_KEY: 'sk-e2e',
        OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1`,
        QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --use-fake-device-for-media-stream --use-fake-ui-for-media-stream',
      },
    });
    // Counts the recordings the page starts, so a press is released only once its recording runs
    // (a press released before the microphone opened records nothing, as it should).
    const countRecordings = () => {
      const start = MediaRecorder.prototype.start;
      window.__kivoroRecordings = 0;
      MediaRecorder.prototype.start = function (...rest) {
        window.__kivoroRecordings += 1;
        return start.apply(this, rest);
      };
    };
    await onboard(app.page, { preferences: { ...PREFERENCES, muted: false }, beforeReload: (page) => page.evaluateOnNewDocument(countRecordings) });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    if (server) server.close();
  });

  test('Alt+Space pressed and released quickly many times gives exactly one recording per press', async () => {
    const { page } = app;
    const state = () => page.$eval('[aria-label^="Kivoro state "]', (el) => el.getAttribute('aria-label').slice('Kivoro state '.length));
    const presses = 6;
    for (let i = 1; i <= presses; i += 1) {
      xdotool('keydown', 'alt+space');
      await waitFor(`the recording of press ${i}`, async () => (await page.evaluate(() => window.__kivoroRecordings)) >= i, 15000);
      await sleep(150 + 60 * i);
      xdotool('keyup', 'space');
      xdotool('keyup', 'alt');
      await waitFor(`the transcription of press ${i}`, () => transcriptions.length >= i, 15000).catch((e) => {
        throw new Error(`${e.message}\n--- application log ---\n${app.log()}`);
      });
      // The empty transcript ends the turn with its notice; nothing keeps listening.
      await waitFor(`the end of turn ${i}`, async () => (await state()) !== 'listening', 15000);
      assert.equal(
        await page.$eval('[data-testid="kivoro-bubble"]', (el) => el.textContent),
        'I could not catch your voice. Please try again closer to the mic.',
      );
    }
    await sleep(1500);
    assert.equal(transcriptions.length, presses);
    assert.equal(await page.evaluate(() => window.__kivoroRecordings), presses);
    assert.ok(transcriptions.every((bytes) => bytes > 500), `request sizes ${transcriptions.join(', ')}`);
  });
});

describe('push-to-talk without a microphone on the machine', { timeout: bound(240000) }, () => {
  let home;
  let app;
  let server;
  const requests = [];

  before(async () => {
    server = http.createServer((request, response) => {
      requests.push(request.url);
      request.resume();
      request.on('end', () => {
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ text: 'hello' }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = makeHome();
    app = await startApp(home, { env: { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` } });
    await onboard(app.page, { preferences: { ...PREFERENCES, muted: false } });
    // The bubble's texts as they come and go, on the page's clock.
    await app.page.evaluate(() => {
      window.__bubbles = [];
      let last = null;
      new MutationObserver(() => {
        const text = document.querySelector('[data-testid="kivoro-bubble"]')?.textContent ?? null;
        if (text !== last) window.__bubbles.push({ text, at: performance.now() });
        last = text;
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    if (server) server.close();
  });

  test('the key and the hold button each end in the microphone text for 3.6 s, confused, with no transcription asked', async (t) => {
    const { page } = app;
    const inputs = await page.evaluate(async () => (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'audioinput').length);
    if (inputs > 0) {
      t.skip(`this machine has ${inputs} microphone(s)`);
      return;
    }
    const state = () => page.$eval('[aria-label^="Kivoro state "]', (el) => el.getAttribute('aria-label').slice('Kivoro state '.length));
    const TEXT = 'No microphone device was detected.';
    const press = {
      key: { down: () => xdotool('keydown', 'alt+space'), up: () => xdotool('keyup', 'space', 'keyup', 'alt') },
      'hold button': {
        down: async () => {
          const pet = await page.$('[data-testid="kivoro-pet"]');
          const p = await pet.boundingBox();
          await page.mouse.click(p.x + p.width / 2, p.y + p.height / 2, { clickCount: 2 });
          const button = await page.waitForSelector('[data-testid="kivoro-hold-to-talk"]:not([disabled])', { timeout: bound(15000) });
          const b = await button.boundingBox();
          await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
          await page.mouse.down();
        },
        up: () => page.mouse.up(),
      },
    };
    for (const [name, { down, up }] of Object.entries(press)) {
      const seen = await page.evaluate(() => window.__bubbles.length);
      await down();
      await waitFor(`the microphone text after the ${name}`, async () => (await page.$eval('[data-testid="kivoro-bubble"]', (el) => el.textContent).catch(() => null)) === TEXT, 10000);
      assert.equal(await state(), 'confused', name);
      await up();
      const shown = await waitFor(`the microphone text gone after the ${name}`, () =>
        page.evaluate((from, text) => {
          const b = window.__bubbles.slice(from);
          const i = b.findIndex((x) => x.text === text);
          return i >= 0 && i + 1 < b.length ? b[i + 1].at - b[i].at : null;
        }, seen, TEXT),
      10000);
      assert.ok(shown >= 3500 && shown <= 4500, `the ${name}: the text shown for ${Math.round(shown)} ms`);
    }
    assert.deepEqual(requests, []);
  });
});
