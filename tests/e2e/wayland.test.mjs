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
  onboard,
  PREFERENCES,
  presses,
  pixelAt,
  realClick,
  removeHome,
  screenRect,
  screenshot,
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
// `xwayland` it also serves X11 and resolves its display once that answers; with `onTestDisplay`
// it runs as a window over the whole test display instead (its X11 back end), so the real
// pointer of the test display is weston's pointer and the screen shows weston's. Resolves
// {runtimeDir, socket, display, log(), stop()}, or {skip} with the reason weston cannot start.
async function startWeston({ xwayland = false, onTestDisplay = false }) {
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
  const backend = onTestDisplay ? 'x11-backend.so' : 'headless-backend.so';
  // On the test display the compositor's window leaves a margin of the screen free: weston
  // gives a pointer to its clients only once it has entered that window.
  const [width, height] = onTestDisplay ? [1200, 760] : [1280, 800];
  const args = [`--backend=${backend}`, `--socket=${socket}`, `--width=${width}`, `--height=${height}`,
    '--idle-time=0', '--use-pixman', `--log=${logPath}`, ...(xwayland ? ['--xwayland'] : [])];
  const testDisplay = onTestDisplay ? { DISPLAY: process.env.DISPLAY, ...(process.env.XAUTHORITY ? { XAUTHORITY: process.env.XAUTHORITY } : {}) } : {};
  const env = { PATH: process.env.PATH, HOME: process.env.HOME ?? runtimeDir, XDG_RUNTIME_DIR: runtimeDir, ...testDisplay };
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
    await onboard(app.page, { preferences: { ...PREFERENCES, muted: false }, reload: Boolean(place), timeoutMs: 30000 });
    if (place) {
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
// Loads the page again as a start does: nothing of the first load handed over to it (a page
// loaded again after a lost renderer would not say the desktop's notice a second time). The new
// document empties its session storage before the app's scripts run, whatever the first load
// wrote there until its end.
async function reloadAsStart(page) {
  await page.evaluateOnNewDocument(() => {
    if (sessionStorage.getItem('kivoro-e2e-start') !== null) sessionStorage.clear();
  });
  await page.evaluate(() => sessionStorage.setItem('kivoro-e2e-start', '1'));
  await page.reload();
}

// The suite's weston (startWeston's options) with the app on it natively, started before its
// tests and stopped after them: {weston, home, app}, filled in by the hooks.
function nativeSuite(options) {
  const native = { weston: null, home: null, app: null };
  before(async () => {
    native.weston = await startWeston(options);
    if (native.weston.skip) return;
    Object.assign(native, await startNative(native.weston));
  });
  after(async () => {
    if (native.app) await stopApp(native.app);
    if (native.weston && !native.weston.skip) await native.weston.stop();
    if (native.home) removeHome(native.home);
  });
  return native;
}

// The app on weston natively (no X11 at all), onboarded, recording its bubbles from the start.
async function startNative(weston) {
  const env = { WAYLAND_DISPLAY: weston.socket, XDG_RUNTIME_DIR: weston.runtimeDir, DISPLAY: undefined, XAUTHORITY: undefined, QT_QPA_PLATFORM: undefined };
  const home = makeHome();
  await prepareHome(home, env, null);
  const app = await startApp(home, { env });
  await recordBubbles(app.page);
  await reloadAsStart(app.page);
  await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
  return { home, app };
}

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
  const native = nativeSuite({ xwayland: false });

  test('the app runs natively and says once what the compositor does not allow', async (t) => {
    const { weston, app } = native;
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

// Where the compositor shows the page on the screen: two marks of a colour nothing else has, at
// the page's top-left and bottom-right corners, found in a screenshot. Resolves {x, y, width,
// height} in screen pixels, or null while they are not both on the screen.
const MARK = [255, 0, 254];
async function pageOnScreen(page) {
  await page.evaluate((rgb) => {
    for (const corner of ['top-left', 'bottom-right']) {
      let el = document.querySelector(`[data-kivoro-test-mark="${corner}"]`);
      if (!el) {
        el = document.createElement('div');
        el.dataset.kivoroTestMark = corner;
        document.body.appendChild(el);
      }
      Object.assign(el.style, { position: 'fixed', width: '2px', height: '2px', zIndex: '2147483647', pointerEvents: 'none', background: `rgb(${rgb.join(',')})` });
      Object.assign(el.style, corner === 'top-left' ? { left: '0', top: '0' } : { right: '0', bottom: '0' });
    }
  }, MARK);
  // A frame to reach the screen (a page the compositor does not show draws none to wait for).
  await sleep(250);
  const shot = screenshot();
  const found = [];
  for (let y = 0; y < shot.height; y += 1) {
    for (let x = 0; x < shot.width; x += 1) {
      const [r, g, b] = pixelAt(shot, x, y);
      if (r === MARK[0] && g === MARK[1] && b === MARK[2]) found.push([x, y]);
    }
  }
  if (found.length === 0) return null;
  const xs = found.map((p) => p[0]);
  const ys = found.map((p) => p[1]);
  const [x0, y0, x1, y1] = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
  const size = await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
  // Both marks: the box they span is the page's.
  if (x1 - x0 + 1 !== size.width || y1 - y0 + 1 !== size.height) return null;
  return { x: x0, y: y0, width: size.width, height: size.height };
}

describe('a Wayland desktop without X11, with a pointer', { timeout: bound(300000) }, () => {
  const native = nativeSuite({ onTestDisplay: true });
  // Weston shows its panel across the top of the screen.
  const SCREEN = { top: 32, width: 1200, height: 760 };
  const inside = (r) => r.x >= 0 && r.y >= SCREEN.top && r.x + r.width <= SCREEN.width && r.y + r.height <= SCREEN.height;

  // The page's box on the screen once it stops moving.
  const settledOnScreen = async (what) => {
    let last = null;
    return waitFor(what, async () => {
      const now = await pageOnScreen(native.app.page);
      const same = now && last && JSON.stringify(now) === JSON.stringify(last);
      last = now;
      return same ? now : null;
    }, 20000, 300);
  };
  const petOnScreen = async (win) => {
    const r = await native.app.page.$eval(PET, (el) => el.getBoundingClientRect().toJSON());
    return { x: Math.round(win.x + (r.left + r.right) / 2), y: Math.round(win.y + (r.top + r.bottom) / 2) };
  };

  test('the compositor shows the pet whole, a drag ends with its release, and the panel opens on the screen', async (t) => {
    const { weston, app } = native;
    if (weston.skip) return t.skip(weston.skip);
    const { page } = app;
    assert.match(app.log(), /window platform: wayland/);
    const compact = await settledOnScreen('the compact window on the screen');
    assert.ok(inside(compact), `the compact window at ${JSON.stringify(compact)}`);
    const field = await page.$eval('[data-testid="kivoro-quick-chat"]', (el) => el.getBoundingClientRect().toJSON());
    assert.ok(compact.y + field.bottom <= SCREEN.height, `the quick chat ends at ${compact.y + field.bottom}`);

    // A drag by the real pointer towards the farther edge (the compositor chose where the window
    // opened): the page learns that it ended.
    const told = (await bubbles(page)).length;
    const pet = await petOnScreen(compact);
    // The hand comes in from outside the compositor's window, and presses once the page has
    // seen it over the pet.
    await page.evaluate(() => {
      window.__kivoroMoves = 0;
      window.addEventListener('pointermove', () => { window.__kivoroMoves += 1; }, true);
    });
    xdotool('mousemove', 1279, 799);
    xdotool('mousemove', pet.x, pet.y);
    await waitFor('the pointer over the pet', async () => {
      if (await page.evaluate(() => window.__kivoroMoves > 0)) return true;
      xdotool('mousemove_relative', '--', 1, 0);
      return false;
    }, 15000, 200);
    xdotool('mousedown', 1);
    const rightwards = pet.x < SCREEN.width / 2;
    const to = { x: rightwards ? SCREEN.width - 150 : 150, y: pet.y };
    for (let i = 1; i <= 12; i += 1) {
      xdotool('mousemove', Math.round(pet.x + ((to.x - pet.x) * i) / 12), to.y);
      await sleep(50);
    }
    xdotool('mouseup', 1);
    // A move after the release tells the page that the press ended, where the compositor kept
    // the release for its own move.
    await waitFor('the drag line', async () => {
      xdotool('mousemove_relative', '--', 0, 1);
      return (await bubbles(page)).slice(told).some((b) => b !== WAYLAND_NOTICE);
    }, 15000, 300).catch(async (e) => {
      throw new Error(`${e.message}: ${JSON.stringify(await bubbles(page))}`);
    });
    const moved = await settledOnScreen('the window where the drag left it');
    const followed = rightwards ? moved.x > compact.x + 100 : moved.x < compact.x - 100;
    assert.ok(followed, `the window did not follow the hand: ${JSON.stringify({ compact, moved })}`);

    // Opened by a real double-click beside the edge: the whole panel is on the screen.
    const here = await petOnScreen(moved);
    xdotool('mousemove', here.x, here.y);
    await sleep(300);
    xdotool('click', '--repeat', 2, '--delay', 80, 1);
    await page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
    const open = await settledOnScreen('the grown window on the screen');
    const panel = await page.$eval('[data-testid="kivoro-panel"]', (el) => el.getBoundingClientRect().toJSON());
    const onScreen = { x: open.x + panel.left, y: open.y + panel.top, width: panel.width, height: panel.height };
    assert.ok(inside(onScreen), `the panel at ${JSON.stringify(onScreen)} in the window at ${JSON.stringify(open)}`);
    assert.doesNotMatch(app.log(), /Segmentation|Aborted/);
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
    await reloadAsStart(app.page);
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
