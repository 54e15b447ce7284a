// The app on a Wayland desktop: Debian's weston on its headless back end, started here with a
// socket of its own. With XWayland the app runs on X11 through it and keeps everything of the X11
// desktop (its place, staying above, clicks taken and let through, Alt+Space), driven by the
// real pointer and keys on the XWayland display; without it the app runs natively, says once
// what the compositor does not allow, and works as a window. On X11, Alt+Space held by another
// program is said once too.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  countPresses,
  dataDir,
  GiveUp,
  makeHome,
  PREFERENCES,
  presses,
  realClick,
  removeHome,
  screenRect,
  settledWindow,
  shellInvoke,
  sleep,
  sql,
  startApp,
  startClickCatcher,
  stopApp,
  waitFor,
  windowRect,
  xdotool,
  xWindowOrigin,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';
const BUBBLE = '[data-testid="kivoro-bubble"]';
const here = path.dirname(fileURLToPath(import.meta.url));
const SHORTCUT_TAKEN_NOTICE = 'Alt+Space is taken by another program, so the talk key is off. Use "Hold to talk" in the panel.';
const WAYLAND_NOTICE = 'On this Wayland desktop Kivoro cannot choose its place, stay above other windows, let clicks through, or hear Alt+Space.';

// Starts weston with the headless back end on a socket in a runtime folder of its own; with
// `xwayland` it also serves X11 and resolves its display once that answers. Resolves
// {runtimeDir, socket, display, log(), stop()}, or {skip} with the reason weston cannot start.
async function startWeston({ xwayland }) {
  try {
    execFileSync('weston', ['--version'], { timeout: bound(5000), stdio: 'ignore' });
  } catch (e) {
    return { skip: `weston cannot run here: ${e.message}` };
  }
  const runtimeDir = mkdtempSync(path.join(os.tmpdir(), 'kivoro-wl-'));
  chmodSync(runtimeDir, 0o700);
  // XWayland's socket folder; the test display's X server has usually made it already.
  if (xwayland && !existsSync('/tmp/.X11-unix')) {
    mkdirSync('/tmp/.X11-unix');
    chmodSync('/tmp/.X11-unix', 0o1777);
  }
  const socket = 'kivoro-wl';
  const logPath = path.join(runtimeDir, 'weston.log');
  const args = ['--backend=headless-backend.so', `--socket=${socket}`, '--width=1280', '--height=800',
    '--idle-time=0', '--use-pixman', `--log=${logPath}`, ...(xwayland ? ['--xwayland'] : [])];
  const env = { PATH: process.env.PATH, HOME: process.env.HOME ?? runtimeDir, XDG_RUNTIME_DIR: runtimeDir };
  const child = spawn('weston', args, { env, stdio: 'ignore' });
  const log = () => (existsSync(logPath) ? readFileSync(logPath, 'utf8') : '');
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const gone = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      if (!(await Promise.race([gone.then(() => true), sleep(bound(3000)).then(() => false)]))) child.kill('SIGKILL');
    }
    rmSync(runtimeDir, { recursive: true, force: true });
  };
  try {
    await waitFor('the Wayland socket', () => {
      if (child.exitCode !== null) throw new GiveUp(`weston exited with ${child.exitCode}`);
      return existsSync(path.join(runtimeDir, socket));
    }, 20000, 100);
    let display = null;
    if (xwayland) {
      display = await waitFor('the XWayland display', () => {
        if (child.exitCode !== null) throw new GiveUp(`weston exited with ${child.exitCode}`);
        const m = /xserver listening on display (:\d+)/.exec(log());
        if (!m) return null;
        // XWayland starts with the first X client: this one waits for it.
        execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...env, DISPLAY: m[1] }, timeout: bound(10000), stdio: 'ignore' });
        return m[1];
      }, 30000, 200);
    }
    return { runtimeDir, socket, display, log, stop };
  } catch (e) {
    const text = log();
    await stop();
    return { skip: `weston did not start: ${e.message}\n${text}` };
  }
}

// The store of `home` with the onboarding done; with `place`, the window stored there at the
// size the compact pet takes, so that the page keeps it as it is. Resolves that size.
async function prepareHome(home, env, place) {
  const app = await startApp(home, { env });
  let size = null;
  try {
    const done = await shellInvoke(app.page, 'complete_onboarding', { ...PREFERENCES, muted: false });
    assert.ok(done.ok, done.error);
    if (place) {
      await app.page.reload();
      await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
      const win = await settledWindow(app.page);
      size = { width: win.width, height: win.height };
    }
  } finally {
    await stopApp(app);
  }
  if (place) {
    sql(path.join(dataDir(home), 'poddo.sqlite3'), 'UPDATE settings SET position_x = ?, position_y = ?, width = ?, height = ?', [place.x, place.y, size.width, size.height]);
  }
  return size;
}

// From the next document on, every text the bubble shows, in order, in window.__kivoroBubbles.
const recordBubbles = (page) =>
  page.evaluateOnNewDocument(() => {
    window.__kivoroBubbles = [];
    new MutationObserver(() => {
      const text = document.querySelector('[data-testid="kivoro-bubble"]')?.textContent ?? null;
      const last = window.__kivoroBubbles[window.__kivoroBubbles.length - 1] ?? null;
      if (text !== null && text !== last) window.__kivoroBubbles.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
const bubbles = (page) => page.evaluate(() => window.__kivoroBubbles);

describe('a Wayland desktop with XWayland', { timeout: bound(300000) }, () => {
  let weston;
  let home;
  let app;
  let ordinary;
  const testDisplay = process.env.DISPLAY;
  const testAuthority = process.env.XAUTHORITY;
  const PLACE = { x: 420, y: 260 };
  let size;
  let restartedPid = null;

  before(async () => {
    weston = await startWeston({ xwayland: true });
    if (weston.skip) return;
    // Every X program of the harness (xdotool, the click catcher, the input shape) and the app
    // itself now meet the XWayland display.
    process.env.DISPLAY = weston.display;
    delete process.env.XAUTHORITY;
    const env = { WAYLAND_DISPLAY: weston.socket, XDG_RUNTIME_DIR: weston.runtimeDir, QT_QPA_PLATFORM: undefined };
    home = makeHome();
    size = await prepareHome(home, env, PLACE);
    // An ordinary X11 window over the whole screen, there before the pet. (Weston's X window
    // manager knows no "above" state and ignores raise requests: the stacking it keeps is the
    // order of mapping.)
    ordinary = await startClickCatcher({ x: 0, y: 0, width: 1280, height: 800, name: 'kivoro-ordinary' });
    app = await startApp(home, {
      env: { ...env, QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --use-fake-device-for-media-stream --use-fake-ui-for-media-stream' },
    });
    await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
    await settledWindow(app.page);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (restartedPid !== null) {
      try {
        process.kill(restartedPid, 'SIGKILL');
      } catch {}
    }
    ordinary?.stop();
    if (weston && !weston.skip) await weston.stop();
    if (home) removeHome(home);
    process.env.DISPLAY = testDisplay;
    if (testAuthority !== undefined) process.env.XAUTHORITY = testAuthority;
  });

  test('the app runs on X11 through XWayland and puts its stored place on the window', async (t) => {
    if (weston.skip) return t.skip(weston.skip);
    assert.match(app.log(), /window platform: xcb \(Wayland session with XWayland/);
    // The stored place and size go onto the X window; where weston's X window manager then
    // shows it is the compositor's choice.
    assert.match(app.log(), new RegExp(`main window geometry applied: ${PLACE.x},${PLACE.y} ${size.width}x${size.height}`));
    // No notice: nothing of the desktop is missing.
    assert.equal(await app.page.evaluate(() => window.__KIVORO_SHELL__.desktopNotice), '');
  });

  test('Alt+Space starts a voice turn and its release ends it', async (t) => {
    if (weston.skip) return t.skip(weston.skip);
    const { page } = app;
    const state = () => page.$eval('[aria-label^="Kivoro state "]', (el) => el.getAttribute('aria-label').slice('Kivoro state '.length));
    await page.evaluate(() =>
      window.__KIVORO_SHELL__.listen('poddo://voice-shortcut-pressed', () => (window.__kivoroKeyDown = true)),
    );
    xdotool('keydown', 'alt+space');
    try {
      await waitFor('the shortcut event', () => page.evaluate(() => window.__kivoroKeyDown === true), 15000);
      await waitFor('the voice turn', async () => (await state()) === 'listening', 15000);
    } finally {
      xdotool('keyup', 'space');
      xdotool('keyup', 'alt');
    }
    await waitFor('the end of the turn', async () => (await state()) !== 'listening', 15000);
  });

  test('above the ordinary window the pet takes a real click, and beside it lets the mouse go', async (t) => {
    if (weston.skip) return t.skip(weston.skip);
    const { page } = app;
    await countPresses(page);
    // The page reads the window's place where the X server has it, not the corner of the frame
    // weston's X window manager draws around it (nor that frame's corner relative to itself).
    const place = await windowRect(page);
    assert.deepEqual({ x: place.x, y: place.y }, xWindowOrigin(app.child.pid));
    const pet = await screenRect(page, PET);
    const before = ordinary.presses();
    await realClick(app, pet.x, pet.y, { relative: true });
    await waitFor('the press on the pet', async () => (await presses(page)) === 1, 10000);
    assert.equal(ordinary.presses(), before);
    // Inside the window, above the pet, the window's X input shape lets the mouse through and
    // the page gets nothing. (Weston's X window manager keeps a frame of its own around every X
    // window, which takes such a press instead of the window below.)
    const win = await windowRect(page);
    await realClick(app, win.x + 6, Math.min(pet.top - 20, win.y + 6), { takes: false, relative: true });
    await realClick(app, pet.x, pet.y, { relative: true });
    await waitFor('the second press on the pet', async () => (await presses(page)) === 2, 10000);
  });

  test('a restarted copy makes the same choice', async (t) => {
    if (weston.skip) return t.skip(weston.skip);
    const choice = /window platform: xcb \(Wayland session with XWayland/g;
    const lock = path.join(dataDir(home), 'kivoro.lock');
    // The app may end before the page's answer reaches the test.
    await shellInvoke(app.page, 'plugin:process|restart').catch(() => null);
    await app.exited;
    // The new copy writes to the same log and holds the data folder's lock.
    restartedPid = await waitFor('the restarted copy', () => {
      if ((app.log().match(choice) ?? []).length < 2 || !existsSync(lock)) return null;
      const holder = Number(readFileSync(lock, 'utf8').split('\n')[0]);
      return holder > 0 && holder !== app.child.pid && /Kivoro 0\.1\.\d+ started/.test(app.log().split(choice).pop()) ? holder : null;
    }, 30000, 200);
    process.kill(restartedPid, 'SIGTERM');
    await waitFor('the restarted copy to end', () => {
      try {
        process.kill(restartedPid, 0);
        return false;
      } catch {
        return true;
      }
    }, 10000, 100);
    restartedPid = null;
  });
});

describe('a Wayland desktop without X11', { timeout: bound(300000) }, () => {
  let weston;
  let home;
  let app;

  before(async () => {
    weston = await startWeston({ xwayland: false });
    if (weston.skip) return;
    const env = { WAYLAND_DISPLAY: weston.socket, XDG_RUNTIME_DIR: weston.runtimeDir, DISPLAY: undefined, XAUTHORITY: undefined, QT_QPA_PLATFORM: undefined };
    home = makeHome();
    await prepareHome(home, env, null);
    app = await startApp(home, { env });
    await recordBubbles(app.page);
    await app.page.reload();
    await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (weston && !weston.skip) await weston.stop();
    if (home) removeHome(home);
  });

  test('the app runs natively and says once what the compositor does not allow', async (t) => {
    if (weston.skip) return t.skip(weston.skip);
    const { page } = app;
    assert.match(app.log(), /window platform: wayland \(Wayland session without X11: native Wayland\)/);
    assert.match(app.log(), /push-to-talk is off/);
    await page.waitForFunction((text) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent === text, { timeout: bound(15000) }, WAYLAND_NOTICE);
    // The panel, a chat turn and the settings screen work as in any window. Headless weston
    // has no pointer or keys to drive, so the events start in the page.
    const fire = (selector, type) => page.$eval(selector, (el, t) => el.dispatchEvent(new MouseEvent(t, { bubbles: true, cancelable: true })), type);
    await fire(PET, 'dblclick');
    await page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
    await page.waitForSelector('[data-testid="kivoro-composer-input"]');
    await page.$eval('[data-testid="kivoro-composer-input"]', (el) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, 'hello there');
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const before = (await page.$$('[data-testid="kivoro-message"]')).length;
    await page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.form.requestSubmit());
    // The user's turn and the pet's local reply.
    await waitFor('the reply', async () => (await page.$$('[data-testid="kivoro-message"]')).length >= before + 2, 20000);
    await fire('[data-testid="kivoro-open-settings"]', 'click');
    await page.waitForSelector('[data-testid="kivoro-settings"]', { timeout: bound(15000) });
    const told = await bubbles(page);
    assert.equal(told.filter((b) => b === WAYLAND_NOTICE).length, 1, JSON.stringify(told));
    assert.doesNotMatch(app.log(), /Segmentation|Aborted|qt\.qpa\.wayland.*error/i);
  });
});

describe('an X11 desktop where another program holds Alt+Space', { timeout: bound(180000) }, () => {
  let holder;
  let home;
  let app;

  before(async () => {
    holder = spawn('python3', [path.join(here, 'hold_alt_space.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    holder.stdout.on('data', (d) => (out += d));
    await waitFor('the grab of Alt+Space', () => {
      if (holder.exitCode !== null) throw new GiveUp(`the holder exited with ${holder.exitCode}`);
      return out.includes('held');
    }, 10000, 50);
    home = makeHome();
    await prepareHome(home, {}, null);
    app = await startApp(home);
    await recordBubbles(app.page);
    await app.page.reload();
    await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    holder?.stdin.end();
  });

  test('the pet says once that the talk key is off', async () => {
    const { page } = app;
    assert.match(app.log(), /push-to-talk is off: .*Alt\+Space is already taken by another program/);
    await page.waitForFunction((text) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent === text, { timeout: bound(15000) }, SHORTCUT_TAKEN_NOTICE);
    // Told once, the panel opened after it.
    await page.$eval(PET, (el) => el.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true })));
    await page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
    const told = await bubbles(page);
    assert.equal(told.filter((b) => b === SHORTCUT_TAKEN_NOTICE).length, 1, JSON.stringify(told));
  });
});
