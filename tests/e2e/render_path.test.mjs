// The two render paths of the real window: the low-power path (no GPU) draws the pet at rest as
// the full path does, and the shell hides the page while the window is off screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { dataDir, makeHome, onboard, pointTo, removeHome, screenRect, settledBox, settledWindow, sleep, sql, startApp, stopApp, waitFor, xdotool } from './harness.mjs';
import { comparePng } from './png.mjs';
import { bound } from './bounds.mjs';

// The same pet in both runs: the same profile (its looks come from its creation time) and the
// same draws of Math.random (its motion variant).
const SEEDED_RANDOM = `(() => {
  let s = 20260102;
  Math.random = () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 4294967296);
})()`;

// The apps still running. One pet on the display at a time: a second copy could not take
// Alt+Space from the first and would say so in a bubble over the pet.
const apps = [];
async function stopApps() {
  for (const app of apps.splice(0)) {
    await stopApp(app);
    app.removeHome();
  }
}

// `desktop` writes the desktop's settings into the home before the start and gives the
// environment they need. Any app still running is stopped first.
async function petApp(render, desktop = () => ({})) {
  await stopApps();
  const home = makeHome();
  const env = { KIVORO_RENDER: render, ...desktop(home) };
  // These tests compare drawings, not starts (tests of their own): a start whose page was lost
  // under a loaded machine is told here and tried once more.
  const app = await startApp(home, { env }).catch((e) => {
    console.log(`# a start of the ${render} path failed, trying once more: ${e.message.split('\n')[0]}`);
    return startApp(home, { env });
  });
  app.removeHome = () => removeHome(home);
  apps.push(app);
  await onboard(app.page, {
    beforeReload: async (page) => {
      sql(path.join(dataDir(home), 'poddo.sqlite3'), "UPDATE bexo_profile SET created_at = '2026-01-02T03:04:05Z'");
      await page.evaluateOnNewDocument(SEEDED_RANDOM);
    },
  });
  if (render === 'low-power') await app.page.waitForSelector('.poddo-glow[data-kivoro-glow]', { timeout: bound(10000) });
  return app;
}

// A screenshot of `clip` once the drawing there has stopped changing (two equal shots in a row).
async function stillShot(page, clip) {
  let last = null;
  return waitFor('a still drawing', async () => {
    const shot = await page.screenshot({ clip, omitBackground: true });
    const same = last !== null && shot.equals(last);
    last = shot;
    return same ? shot : null;
  }, 20000, 100);
}

// Holds every animation at `ms` (the low-power clock, listing them again, finds none to move any
// more) and takes
// the pet's part of the window; `bodyMotion` puts a motion on the pet's body first.
async function petAt(app, ms, bodyMotion = null) {
  const pose = await app.page.evaluate((t, motion) => {
    if (motion) document.querySelector('[data-testid="kivoro-pet-body"]').className = `kivoro-outer-motion h-full w-full ${motion}`;
    const animations = Document.prototype.getAnimations.call(document);
    document.getAnimations = () => [];
    // The clock lists the animations again after a change of the page's elements.
    document.documentElement.dataset.held = '';
    // A constructed sheet: the page's policy takes no inline style element.
    const sheet = new CSSStyleSheet();
    sheet.replaceSync('*, *::before, *::after { animation-play-state: paused !important; transition: none !important; }');
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    for (const a of animations) {
      a.pause();
      a.currentTime = t;
    }
    const box = document.querySelector('.poddo-glow');
    const slot = document.querySelector('[data-testid="kivoro-pet-slot"]').getBoundingClientRect();
    return { classes: `${box.parentElement.className} / ${box.className}`, label: box.getAttribute('aria-label'), top: slot.top, height: slot.height };
  }, ms, bodyMotion);
  const top = Math.max(0, pose.top - 60);
  const width = await app.page.evaluate(() => window.innerWidth);
  const shot = await stillShot(app.page, { x: 0, y: top, width, height: pose.height + 120 });
  return { ...pose, shot };
}

describe('render paths in the real window', { timeout: bound(240000) }, () => {
  after(stopApps);

  it('draws the pet at rest, and at the glow peak, as the full path does', async () => {
    xdotool('mousemove', 1270, 790); // no pointer over the pet: no sparks, the eyes at rest
    const shots = {};
    for (const render of ['full', 'low-power']) {
      const app = await petApp(render);
      assert.equal(await app.page.evaluate(() => window.__KIVORO_SHELL__.renderPath), render);
      assert.equal(await app.page.evaluate(() => document.documentElement.classList.contains('kivoro-low-power')), render === 'low-power');
      assert.equal(await app.page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), false);
      // The glow's peak is half its 4.2 s cycle.
      shots[render] = [await petAt(app, 0), await petAt(app, 2100)];
    }
    for (const i of [0, 1]) {
      const [full, low] = [shots.full[i], shots['low-power'][i]];
      assert.equal(low.classes, full.classes, 'both runs show the same motion');
      assert.equal(low.label, full.label);
      // The low-power glow follows the motion's translation but not its small turn (a turned glow
      // layer costs every frame a resampling), which shows at the pet's outline: at most about
      // 1 % on average, in under 1 % of the pixels.
      const diff = comparePng(full.shot, low.shot);
      assert.ok(diff.mean < 3 && diff.share < 0.01, `pixel difference at ${i === 0 ? 'rest' : 'the glow peak'}: ${JSON.stringify(diff)}`);
    }
  });

  it('turns the pet during a performance as the full path does', async () => {
    xdotool('mousemove', 1270, 790);
    // The show turns the body by 8 degrees at this time (its glow does not turn: about 2 % of the
    // pixels differ at the outline); the spin, a quarter turn, turns the glow with it.
    const poses = [['poddo-show', 132, 5, 0.04], ['poddo-spin', 300, 3, 0.01]];
    for (const [motion, ms, mean, share] of poses) {
      const shots = [];
      for (const render of ['full', 'low-power']) {
        const app = await petApp(render);
        shots.push(await petAt(app, ms, motion));
      }
      assert.equal(shots[1].classes, shots[0].classes);
      const diff = comparePng(shots[0].shot, shots[1].shot);
      assert.ok(diff.mean < mean && diff.share < share, `pixel difference in ${motion}: ${JSON.stringify(diff)}`);
    }
  });

  // The desktop's "enable animations" switched off, as GTK reads it without GNOME and as GNOME
  // keeps it (GSettings, here in its key-file store).
  const hasGsettings = (() => {
    try {
      execFileSync('gsettings', ['--version'], { stdio: 'ignore' });
      return true;
    } catch {
      return false;
    }
  })();
  const ANIMATIONS_OFF = [
    ['GTK settings.ini', (home) => {
      mkdirSync(path.join(home, '.config', 'gtk-3.0'), { recursive: true });
      writeFileSync(path.join(home, '.config', 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
      return {};
    }],
    ['GNOME enable-animations', (home) => {
      mkdirSync(path.join(home, '.config', 'glib-2.0', 'settings'), { recursive: true });
      writeFileSync(path.join(home, '.config', 'glib-2.0', 'settings', 'keyfile'), '[org/gnome/desktop/interface]\nenable-animations=false\n');
      return { GSETTINGS_BACKEND: 'keyfile' };
    }],
  ];

  it('takes the desktop\'s reduced motion, and draws the still pet as the full path does', async () => {
    xdotool('mousemove', 1270, 790);
    const shots = {};
    for (const [source, desktop] of ANIMATIONS_OFF) {
      if (source.startsWith('GNOME') && !hasGsettings) continue;
      for (const render of ['full', 'low-power']) {
        const app = await petApp(render, desktop);
        assert.equal(await app.page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), true, `${source}, ${render}`);
        // The glow stands still: nothing of it is drawn on the low-power path.
        if (render === 'low-power') {
          assert.equal(await app.page.evaluate(() => getComputedStyle(document.querySelector('.kivoro-glow-rest')).display), 'none');
        }
        shots[render] ??= await petAt(app, 0);
      }
    }
    const diff = comparePng(shots.full.shot, shots['low-power'].shot);
    assert.equal(shots['low-power'].classes, shots.full.classes);
    assert.ok(diff.mean < 3 && diff.share < 0.01, `pixel difference with reduced motion: ${JSON.stringify(diff)}`);
  });

  it('draws the open panel as the full path does', async () => {
    xdotool('mousemove', 1270, 790);
    const shots = [];
    for (const render of ['full', 'low-power']) {
      const app = await petApp(render);
      await app.page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
      await app.page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
      // The window grows to hold the panel: the panel's box once that is done.
      await settledWindow(app.page);
      await settledBox(app.page, '[data-testid="kivoro-panel"]');
      // Everything held: one-shot animations (the panel's entry) at their end, loops at their start.
      const clip = await app.page.evaluate(() => {
        const animations = Document.prototype.getAnimations.call(document);
        document.getAnimations = () => [];
        document.documentElement.dataset.held = '';
        const sheet = new CSSStyleSheet();
        sheet.replaceSync('*, *::before, *::after { animation-play-state: paused !important; transition: none !important; caret-color: transparent !important; }');
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
        for (const a of animations) {
          const end = a.effect?.getComputedTiming().endTime;
          a.pause();
          a.currentTime = Number.isFinite(end) ? end : 0;
        }
        const r = document.querySelector('[data-testid="kivoro-panel"]').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      });
      shots.push(await stillShot(app.page, clip));
    }
    const diff = comparePng(shots[0], shots[1]);
    assert.ok(diff.mean < 3 && diff.share < 0.01, `pixel difference of the panel: ${JSON.stringify(diff)}`);
  });

  it('turns the eyes after the real pointer on the low-power path, in whole steps of their reach', async () => {
    const app = await petApp('low-power');
    const pet = await screenRect(app.page, '[data-testid="kivoro-pet"]');
    const look = () => app.page.evaluate(() => Number(document.querySelector('[data-kivoro-look]').style.getPropertyValue('--kivoro-look-x') || 0));
    for (const [x, side] of [[pet.right - 6, 1], [pet.left + 6, -1]]) {
      await pointTo(app, x, pet.y);
      xdotool('mousemove', x + side, pet.y); // a move the window takes
      await waitFor('the eyes to turn to the pointer', async () => side * (await look()) > 0.5, 10000);
      const value = await look();
      assert.equal(value * 16, Math.round(value * 16), `the look ${value} is a whole step`);
    }
    xdotool('mousemove', 1270, 790);
  });

  it('hides the page while the window is unmapped and shows it again, with the clock resting between', async () => {
    const app = await petApp('low-power');
    await app.page.evaluate(() => {
      window.__visibility = [];
      document.addEventListener('visibilitychange', () => window.__visibility.push(document.visibilityState));
    });
    const ids = execFileSync('xdotool', ['search', '--pid', String(app.child.pid)]).toString().trim().split('\n');
    const glowTime = () => app.page.evaluate(() => document.querySelector('.kivoro-glow-rest').getAnimations()[0].currentTime);
    for (const id of ids) xdotool('windowunmap', id);
    await waitFor('the page to be hidden', () => app.page.evaluate(() => document.visibilityState === 'hidden'), 10000);
    const heldAt = await glowTime();
    await sleep(1000);
    assert.equal(await glowTime(), heldAt, 'no animation moves while the page is hidden');
    for (const id of ids) xdotool('windowmap', id);
    await waitFor('the page to be visible', () => app.page.evaluate(() => document.visibilityState === 'visible'), 10000);
    await waitFor('the clock to move again', async () => (await glowTime()) > heldAt, 5000);
    assert.deepEqual(await app.page.evaluate(() => window.__visibility), ['hidden', 'visible']);
  });
});
