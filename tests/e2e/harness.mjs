// Starts the real application under the test display and connects puppeteer-core to its web
// view over remote debugging. Every wait is bounded.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { fileURLToPath } from 'node:url';

import { decodePng } from './png.mjs';
import { bound } from './bounds.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const require = createRequire(path.join(root, 'ui', 'package.json'));
const puppeteer = require('puppeteer-core');

export const appBinary = process.env.KIVORO_APP ?? path.join(root, 'build-test', 'kivoro');

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// An error that ends a waitFor at once instead of being retried.
export class GiveUp extends Error {}

// Polls `fn` until it gives a truthy value; `timeoutMs` is stretched by bound().
export async function waitFor(what, fn, timeoutMs = 20000, everyMs = 100) {
  const end = Date.now() + bound(timeoutMs);
  let last;
  while (Date.now() < end) {
    try {
      const value = await fn();
      if (value) return value;
    } catch (e) {
      if (e instanceof GiveUp) throw e;
      last = e;
    }
    await sleep(everyMs);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

export function makeHome() {
  const home = mkdtempSync(path.join(os.tmpdir(), 'kivoro-e2e-'));
  return home;
}

export function dataDir(home) {
  return path.join(home, '.local', 'share', 'com.kivoro.desktop');
}

// The environment the application runs in: HOME in `home`, the test display, software rendering.
export function appEnv(home, env = {}) {
  return {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    ...(process.env.XAUTHORITY ? { XAUTHORITY: process.env.XAUTHORITY } : {}),
    HOME: home,
    XDG_RUNTIME_DIR: process.env.XDG_RUNTIME_DIR ?? home,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    QT_QPA_PLATFORM: 'xcb',
    // A setup failure goes to standard error only; a test that wants the message box unsets it.
    KIVORO_NO_ERROR_DIALOG: '1',
    ...env,
  };
}

// Runs the application to its end without connecting to it; resolves {code, signal, output}.
export function runAppToEnd(home, { env = {}, timeoutMs = 30000 } = {}) {
  const cwd = path.join(home, 'cwd');
  mkdirSync(cwd, { recursive: true });
  return new Promise((resolve) => {
    const child = spawn(appBinary, [], { cwd, env: appEnv(home, env), stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const timer = setTimeout(() => child.kill('SIGKILL'), bound(timeoutMs));
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

// A desktop on the test display: the openbox window manager and the xcompmgr compositor, so the
// transparent window is blended over the windows below it as on a person's desktop. Resolves
// {stop()} once the window manager has taken the display.
export async function startDesktop({ compositor = true } = {}) {
  const env = { ...process.env };
  const children = [spawn('openbox', ['--sm-disable'], { env, stdio: ['ignore', 'ignore', 'pipe'] })];
  let said = '';
  children[0].stderr.on('data', (chunk) => (said += chunk));
  const stop = async () => {
    for (const child of children.reverse()) {
      if (child.exitCode !== null || child.signalCode !== null) continue;
      const gone = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      if (!(await Promise.race([gone.then(() => true), sleep(3000).then(() => false)]))) {
        // Gone for good before the next desktop starts: a window manager still on the display
        // makes the next one exit.
        child.kill('SIGKILL');
        await gone;
      }
    }
  };
  try {
    await waitFor('the window manager', () => {
      if (children[0].exitCode !== null) throw new GiveUp(`openbox exited with ${children[0].exitCode}: ${said.trim()}`);
      const root = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { timeout: bound(5000) }).toString();
      return /window id #/.test(root);
    }, 20000, 200);
    if (compositor) {
      children.push(spawn('xcompmgr', [], { env, stdio: 'ignore' }));
      // The compositor needs no handshake: it either runs or exits at once.
      await sleep(300);
      if (children[1].exitCode !== null) throw new Error(`xcompmgr exited with ${children[1].exitCode}`);
    }
  } catch (e) {
    await stop();
    throw e;
  }
  return { stop };
}

// Starts a helper program with a window of its own; resolves {window, output(), stop()} once
// `shown(output, child)` gives its window (any truthy value).
async function startWindowProgram(name, command, args, shown) {
  const child = spawn(command, args, { env: process.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  const stop = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  };
  try {
    const window = await waitFor(name, () => {
      if (child.exitCode !== null) throw new GiveUp(`${name} exited with ${child.exitCode}`);
      return shown(output, child);
    }, 20000, 200);
    return { window, output: () => output, stop };
  } catch (e) {
    stop();
    throw e;
  }
}

// A plain X window (xev) at a screen rectangle that counts the mouse buttons pressed on it: white,
// or black with `dark`. Resolves {presses(), stop()} once the window is mapped.
export async function startClickCatcher({ x, y, width, height, name = 'kivoro-behind', dark = false }) {
  const args = ['-oL', 'xev', '-geometry', `${width}x${height}+${x}+${y}`, '-name', name, '-event', 'button', ...(dark ? ['-rv'] : [])];
  const xev = await startWindowProgram('the window behind', 'stdbuf', args, () =>
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`], { timeout: bound(5000) }).toString().trim(),
  );
  return { presses: () => (xev.output().match(/^ButtonPress event/gm) ?? []).length, stop: xev.stop };
}

// An opaque window over everything at a screen rectangle (tests/e2e/cover_window.py). Resolves
// {stop()} once it is on screen.
export async function startCoverWindow({ x, y, width, height }) {
  const script = path.join(here, 'cover_window.py');
  const cover = await startWindowProgram('the covering window', 'python3', [script, x, y, width, height].map(String), (output) => /^\d+$/m.test(output));
  return { stop: cover.stop };
}

export const dragSourceBinary = process.env.KIVORO_DRAG_SOURCE ?? path.join(path.dirname(appBinary), 'tests', 'kivoro_drag_source');

// The drag source of tests/e2e/drag_source at a screen point, with the files it drags. Resolves
// {lines(), rect, stop()} (its printed lines, its window's screen rectangle) once it is shown.
export async function startDragSource(x, y, files) {
  const source = await startWindowProgram('the drag source', dragSourceBinary, [String(x), String(y), ...files], (output, child) =>
    output.includes('ready') &&
    execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(child.pid)], { timeout: bound(5000) }).toString().trim().split('\n')[0],
  );
  const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', source.window], { timeout: bound(5000) }).toString();
  const field = (key) => Number(new RegExp(`^${key}=(\\d+)`, 'm').exec(geometry)[1]);
  const rect = { x: field('X'), y: field('Y'), width: field('WIDTH'), height: field('HEIGHT') };
  return { lines: () => source.output().split('\n').filter(Boolean), rect, stop: source.stop };
}

// The whole screen as {width, height, rgba, png} (png: the file's bytes, to keep on a failure).
export function screenshot() {
  const png = execFileSync('import', ['-window', 'root', '-depth', '8', 'png24:-'], { timeout: bound(30000), maxBuffer: 64 << 20 });
  return { ...decodePng(png), png };
}

export function pixelAt(image, x, y) {
  const i = (Math.round(y) * image.width + Math.round(x)) * 4;
  return [image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]];
}

// Hides the children of `selector` (a constructed sheet: the page's policy takes no inline style
// element), so what is left on screen of it is its own background; resolves the undo.
export async function hideContentOf(page, selector) {
  await page.evaluate((s) => {
    window.__kivoroTestHide = new CSSStyleSheet();
    window.__kivoroTestHide.replaceSync(`${s} > * { visibility: hidden !important; }`);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, window.__kivoroTestHide];
  }, selector);
  return () =>
    page.evaluate(() => {
      document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== window.__kivoroTestHide);
    });
}

// A page element's rectangle on the screen (physical pixels): its viewport box moved by the
// window's position. Resolves {left, top, right, bottom, x, y} with x, y its centre.
export async function screenRect(page, selector) {
  const [box, win] = await Promise.all([
    page.$eval(selector, (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, scale: window.devicePixelRatio || 1 };
    }),
    windowRect(page),
  ]);
  const at = (v, origin) => origin + v * box.scale;
  const r = { left: at(box.left, win.x), top: at(box.top, win.y), right: at(box.right, win.x), bottom: at(box.bottom, win.y) };
  return { ...r, x: Math.round((r.left + r.right) / 2), y: Math.round((r.top + r.bottom) / 2) };
}

// The visible X windows of process `pid`, each as {origin, rects}: its top-left on the screen as
// the X server has it and the rectangles of its input shape (tests/e2e/input_shape.py).
function inputShapes(pid) {
  const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { timeout: bound(5000) })
    .toString().trim().split('\n').filter(Boolean);
  if (ids.length === 0) return [];
  const lines = execFileSync('python3', [path.join(here, 'input_shape.py'), ...ids], { timeout: bound(5000) });
  return lines.toString().trim().split('\n').map((line) => JSON.parse(line));
}

// Where the X server has the one visible window of process `pid`: {x, y}.
export function xWindowOrigin(pid) {
  const shapes = inputShapes(pid);
  if (shapes.length !== 1) throw new Error(`${shapes.length} visible windows of process ${pid}`);
  const [x, y] = shapes[0].origin;
  return { x, y };
}

// Whether one of the visible windows of process `pid` takes the mouse at the screen point `at`,
// or anywhere without one: a rectangle of its X input shape holds it (the page's pointer poll
// narrows the shape to let clicks through to the window below).
export function windowTakesMouse(pid, at = null) {
  return inputShapes(pid).some(({ origin, rects }) => {
    if (!at) return rects.length > 0;
    const [px, py] = [at.x - origin[0], at.y - origin[1]];
    return rects.some(([x, y, w, h]) => px >= x && px < x + w && py >= y && py < y + h);
  });
}

// Counts the presses the page receives from now on; `presses` reads the count.
export const countPresses = (page) =>
  page.evaluate(() => {
    window.__kivoroPresses = 0;
    if (window.__kivoroCounting) return;
    window.__kivoroCounting = true;
    window.addEventListener('pointerdown', () => (window.__kivoroPresses += 1), true);
  });
export const presses = (page) => page.evaluate(() => window.__kivoroPresses);

// Where the pointer is and the input shapes of the windows of process `pid`, for a failure's
// reader.
function pointerReport(pid) {
  const attempt = (what, read) => {
    try {
      return read();
    } catch (e) {
      return `(${what} unreadable: ${e.message.split('\n')[0]})`;
    }
  };
  const pointer = attempt('pointer', () => execFileSync('xdotool', ['getmouselocation'], { timeout: bound(5000) }).toString().trim());
  const shapes = attempt('input shapes', () => JSON.stringify(inputShapes(pid)));
  return `pointer ${pointer}; input shapes ${shapes}`;
}

// Moves the real pointer to a screen point and resolves once the app's window has answered the
// move: it takes the mouse there (`takes`), or lets it through to what lies below. With
// `relative` the pointer gets there by a relative step (XWayland ends on an absolute warp).
export async function pointTo(app, x, y, { takes = true, relative = false } = {}) {
  const at = { x: Math.round(x), y: Math.round(y) };
  if (relative) {
    const now = execFileSync('xdotool', ['getmouselocation', '--shell'], { timeout: bound(5000) }).toString();
    const axis = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(now)[1]);
    xdotool('mousemove_relative', '--', at.x - axis('X'), at.y - axis('Y'));
  } else {
    xdotool('mousemove', at.x, at.y);
  }
  try {
    await waitFor(takes ? 'the window to take the mouse' : 'the window to let the mouse through',
      () => windowTakesMouse(app.child.pid, at) === takes, 10000, 50);
  } catch (e) {
    e.message += ` at ${at.x},${at.y}; ${pointerReport(app.child.pid)}`;
    throw e;
  }
}

// The real pointer: moves to a screen point, waits for the window's answer (pointTo), then
// clicks `count` times.
export async function realClick(app, x, y, { count = 1, takes = true, relative = false } = {}) {
  await pointTo(app, x, y, { takes, relative });
  xdotool('click', '--repeat', count, '--delay', 80, 1);
}

// Opens the companion panel with a real double-click on the pet; resolves once the grown window
// has settled and the panel's entry animation has ended.
export async function openPanelByHand(app) {
  const pet = await screenRect(app.page, '[data-testid="kivoro-pet"]');
  await realClick(app, pet.x, pet.y, { count: 2 });
  await app.page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: bound(15000) });
  await settledWindow(app.page);
  await animationsEnded(app.page, '[data-testid="kivoro-panel"]');
}

// Opens the settings screen as the page's own events reach it: a double-click on the pet, then
// the panel's settings button.
export async function openSettings(page) {
  const pet = await page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: bound(20000) });
  const box = await pet.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
  await (await page.waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) })).click();
}

// Starts the application with HOME (and the working directory) in `home`; with `desktop` it
// runs on a desktop of startDesktop (stopped again by stopApp).
export async function startApp(home, { env = {}, binary = appBinary, desktop = false } = {}) {
  const startedAt = Date.now();
  const desk = desktop ? await startDesktop(desktop === true ? {} : desktop) : null;
  const port = await freePort();
  const logPath = path.join(home, `app-${port}.log`);
  const { openSync } = await import('node:fs');
  const log = openSync(logPath, 'w');
  const cwd = path.join(home, 'cwd');
  mkdirSync(cwd, { recursive: true });
  const child = spawn(binary, [], {
    cwd,
    env: appEnv(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...env }),
    stdio: ['ignore', log, log],
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const app = { child, port, home, logPath, exited, startedAt, browser: null, page: null, desktop: desk };
  app.log = () => (existsSync(logPath) ? readFileSync(logPath, 'utf8') : '');
  try {
    const browserURL = `http://127.0.0.1:${port}`;
    app.browser = await waitFor('remote debugging', async () => {
      if (child.exitCode !== null) throw new GiveUp(`the application exited with ${child.exitCode}`);
      return puppeteer.connect({ browserURL, defaultViewport: null });
    }, 30000, 250);
    // The page loaded; one that the engine replaced during its first load is looked up again.
    app.page = await waitFor('the kivoro page', async () => {
      const pages = await app.browser.pages();
      const page = pages.find((p) => p.url().startsWith('kivoro://localhost/'));
      const ready = await page?.evaluate(() => document.readyState).catch(() => null);
      return ready === 'complete' ? page : null;
    }, 50000, 200);
    app.page.setDefaultTimeout(bound(30000));
  } catch (e) {
    await stopApp(app);
    throw new Error(`${e.message}\n--- application log ---\n${app.log()}`);
  }
  return app;
}

export async function stopApp(app) {
  try {
    if (app.browser) app.browser.disconnect();
  } catch {}
  if (app.child.exitCode === null && app.child.signalCode === null) {
    app.child.kill('SIGTERM');
    const done = await Promise.race([app.exited, sleep(5000).then(() => null)]);
    if (!done) {
      app.child.kill('SIGKILL');
      await app.exited;
    }
  }
  if (app.desktop) await app.desktop.stop();
}

// Ends the application at once, as a crash or a power cut would.
export async function killApp(app) {
  app.child.kill('SIGKILL');
  await app.exited;
  try {
    app.browser.disconnect();
  } catch {}
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}

// Calls the shell API inside the page; resolves {ok, value} or {ok: false, error}.
export function shellInvoke(page, name, args) {
  return page.evaluate(
    (n, a) =>
      window.__KIVORO_SHELL__.invoke(n, a).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error: String(error) }),
      ),
    name,
    args ?? {},
  );
}

// Runs SQL on a database file through tests/e2e/sqlite.py; rows as arrays.
export function sql(db, statement, params = []) {
  const out = execFileSync('python3', [path.join(here, 'sqlite.py'), db, statement, JSON.stringify(params)]);
  return JSON.parse(out.toString());
}

export function xdotool(...args) {
  execFileSync('xdotool', args.map(String), { timeout: bound(10000) });
}

// Preferences that complete the onboarding (camelCase, as the page sends them).
export const PREFERENCES = {
  language: 'en',
  userName: 'Ana',
  userAbout: '',
  poddoName: 'Kivoro',
  muted: true,
  soundEffectsEnabled: false,
  voiceProfile: 'robot_f1',
  personalityStyle: 'balance',
  communicationStyle: 'casual',
  micInputDeviceId: null,
  speakerOutputDeviceId: null,
  outputVolume: 1,
  speechRate: 1,
  autoStart: false,
};

const PET = '[data-testid="kivoro-pet"]';

// Completes the onboarding in `page` with `preferences`. Unless `reload` is off it then runs
// `beforeReload(page)`, reloads the page and resolves the element of `waitFor` (the drawn pet
// unless given) once it is there.
export async function onboard(page, { preferences = PREFERENCES, reload = true, beforeReload = null, waitFor = `${PET} svg`, timeoutMs = 20000 } = {}) {
  const done = await shellInvoke(page, 'complete_onboarding', preferences);
  assert.ok(done.ok, done.error);
  if (!reload) return null;
  if (beforeReload) await beforeReload(page);
  await page.reload();
  return page.waitForSelector(waitFor, { timeout: bound(timeoutMs) });
}

// A home (a new one unless given) whose pet has finished onboarding, its app ended again.
export async function onboardedHome({ home = makeHome(), env = {} } = {}) {
  const app = await startApp(home, { env });
  const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
  await stopApp(app);
  assert.ok(done.ok, done.error);
  return home;
}

// Starts the app and resolves it once the pet is drawn in its settled window.
export async function startPet(home, { env = {} } = {}) {
  const app = await startApp(home, { env });
  await app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
  await settledWindow(app.page);
  return app;
}

// Registers the hooks of a suite on a desktop (startDesktop) and returns the record its tests
// read. Before the suite: the desktop, and with `behind` (a screen rectangle) `desk.behind`, a
// window there that counts the clicks passing the pet; then the suite's home `desk.home` is
// onboarded, handed to `seed(home)` and its pet started in `desk.app`, the app given `env()`.
// With `perTest` each test starts its own instead (desk.start), the app a test left running
// ended first. After the suite the app, the window behind and the desktop end, and the homes of
// `desk.homes` are removed.
export function desktopSuite({ behind = null, perTest = false, env = () => ({}), seed = null } = {}) {
  const desk = { desktop: null, behind: null, app: null, home: null, homes: [] };
  desk.stop = async () => {
    if (desk.app) await stopApp(desk.app);
    desk.app = null;
  };
  // Starts the app of `home` as the suite's: its pet (startPet), or without `pet` as it opens.
  desk.start = async (home, { env = {}, pet = true } = {}) => {
    desk.app = pet ? await startPet(home, { env }) : await startApp(home, { env });
    return desk.app;
  };
  before(async () => {
    desk.desktop = await startDesktop();
    if (behind) desk.behind = await startClickCatcher({ x: 0, y: 0, ...behind });
    if (perTest) return;
    desk.home = makeHome();
    desk.homes.push(desk.home);
    await onboardedHome({ home: desk.home, env: env() });
    if (seed) await seed(desk.home);
    await desk.start(desk.home, { env: env() });
  });
  if (perTest) beforeEach(desk.stop);
  after(async () => {
    await desk.stop();
    desk.behind?.stop();
    if (desk.desktop) await desk.desktop.stop();
    desk.homes.forEach(removeHome);
  });
  return desk;
}

export async function windowRect(page) {
  const [p, s] = await Promise.all([
    shellInvoke(page, 'plugin:window|outer_position'),
    shellInvoke(page, 'plugin:window|outer_size'),
  ]);
  if (!p.ok || !s.ok) throw new Error(`window geometry unreadable: ${p.error ?? s.error}`);
  return { x: p.value.x, y: p.value.y, width: s.value.width, height: s.value.height };
}

// Resolves once every finite animation on the element (an entry fade, say) has reached its end;
// endless ones (the pet's idle motions) do not count.
export function animationsEnded(page, selector) {
  return waitFor(`the animations of ${selector} to end`, () =>
    page.$eval(selector, (el) =>
      el.getAnimations().every((a) => {
        const end = a.effect?.getComputedTiming().endTime;
        return a.playState === 'finished' || !Number.isFinite(end) || a.currentTime >= end;
      }),
    ),
  );
}

// Clicks the first enabled element of `selector` whose text is `text`, once there is one.
export async function clickText(page, selector, text) {
  const handle = await page.waitForFunction(
    (s, t) => [...document.querySelectorAll(s)].find((b) => b.textContent.trim() === t && !b.disabled),
    { timeout: bound(20000) },
    selector,
    text,
  );
  await handle.asElement().click();
}

// Resolves once the page has drawn two more frames.
export function framesDrawn(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Waits until an element's box stops changing for a moment; resolves the box.
export async function settledBox(page, selector) {
  let last = null;
  return waitFor(`${selector} to settle`, async () => {
    const now = await page.$eval(selector, (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    const same = last && JSON.stringify(last) === JSON.stringify(now);
    last = now;
    return same ? now : null;
  }, 10000, 150);
}

// Waits until the window's geometry stops changing for a moment.
export async function settledWindow(page) {
  let last = null;
  return waitFor('the window to settle', async () => {
    const now = await windowRect(page);
    const same = last && JSON.stringify(last) === JSON.stringify(now);
    last = now;
    return same ? now : null;
  }, 10000, 250);
}
