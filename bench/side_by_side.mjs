// The application next to the bare page (bench/bare_page: the same window with one CSS animation
// and an echo bridge), run interleaved A B B A ... so that load on the machine falls on both alike,
// on a desktop (the window manager and compositor of the desktop tests).
// Prints each figure as app / bare = ratio, the ratio's median and its spread over the pairs.
//
//   xvfb-run -a node bench/side_by_side.mjs [pairs, default 5] [--day [--quick]]
//
// --day adds the unattended day: the pet alone for 20 minutes (10 with --quick; KIVORO_DAY_MIN
// sets other minutes) compact, then as long with the panel open, the keyboard in another window
// and the pointer far, its own remarks coming as they come; the bare page idles the same minutes.
// It gives the day's CPU (every second counted), the share of it at rest, the pet's own bubbles,
// moves and performances seen, and what showed as it woke; those runs measure the day alone.
//
// KIVORO_APP is the application (else build-test/kivoro), KIVORO_BARE_PAGE the bare page (else
// build-test/bench/kivoro_bare_page). The bare page runs twice per pair: as it is (Qt Quick's
// default back end) and on the application's own back end and web engine switches (the low-power
// path: Qt Quick's software back end), so that no ratio is flattered by a slower baseline; the
// ratio columns divide by each. Per run: start to the load event; total PSS and USS of the
// process tree 10 s after start (the onboarding screen), 10 s and 60 s after the onboarding (the
// compact pet); CPU with no debugger attached: idle over 20 s with the pointer far away, the
// pointer circling the pet for 20 s, dragging the pet for 10 s, minimised (the window unmapped)
// for 10 s, and idle with the open panel (opened by a double-click on the pet, nothing typed; the
// bare page simply idles again); round trips through the bridge (the bare page answers every
// call with its echo). Without a GPU the app's pet rests once nobody has attended to it for 30 s:
// the rows "resting" measure the pet at rest, 30 s or more after the last attention (the pointer
// far, the keyboard in another window; the seconds its own remarks woke it are left out), "attended idle" the pointer resting still over the pet, and "the wake" the
// time from the first pointer move within 48 px of the window (the pointer gliding in at 2 px/ms)
// to the clock's first tick and to its first write of a motion (the first changed frame).
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  appBinary,
  makeHome,
  openPanelByHand,
  PREFERENCES,
  removeHome,
  shellInvoke,
  sleep,
  startApp,
  startDesktop,
  stopApp,
  windowRect,
  xdotool,
} from '../tests/e2e/harness.mjs';
import { circle } from './pointer_circle.mjs';
import { startWorkWindow } from './work_window.mjs';
import { descendants, treeCpuTicks, treePssKiB, treeUssKiB, TICKS_PER_SECOND } from './process_tree.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(path.join(root, 'ui', 'package.json'))('puppeteer-core');
const flags = new Set(process.argv.slice(2).filter((a) => a.startsWith('--')));
const pairs = Number(process.argv.slice(2).find((a) => !a.startsWith('--')) ?? 5);
const dayOnly = flags.has('--day');
const dayMs = Number(process.env.KIVORO_DAY_MIN ?? (flags.has('--quick') ? 10 : 20)) * 60000;
const bareBinary = process.env.KIVORO_BARE_PAGE ?? path.join(root, 'build-test', 'bench', 'kivoro_bare_page');
const calls = 200;
// The application's own web engine switches (src/shell/engine_switches) beside the harness's.
const APP_FLAGS = '--disable-gpu --disable-features=AudioServiceOutOfProcess --js-flags=--lite-mode';
const KINDS = {
  app: {},
  bare: { binary: bareBinary },
  bareSame: { binary: bareBinary, env: { QT_QUICK_BACKEND: 'software', QTWEBENGINE_CHROMIUM_FLAGS: APP_FLAGS } },
};

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// p50 in ms of each command, called in turn `calls` times inside the page.
async function roundTrips(page, commands) {
  const times = await page.evaluate(
    async (cmds, n) => {
      const shell = window.__KIVORO_SHELL__;
      const out = cmds.map(() => []);
      for (let i = 0; i < n; i++) {
        for (let c = 0; c < cmds.length; c++) {
          const t0 = performance.now();
          const value = await shell.invoke(cmds[c].name, cmds[c].args);
          out[c].push(performance.now() - t0);
          if (cmds[c].quiet && value.event != null) throw new Error(`${cmds[c].name} spoke`);
        }
      }
      return out;
    },
    commands,
    calls,
  );
  return times.map((t) => median(t.slice(20)));
}

async function connect(app) {
  if (app.browser) return;
  app.browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${app.port}`, defaultViewport: null });
  app.page = (await app.browser.pages()).find((p) => p.url().startsWith('kivoro://'));
}

function disconnect(app) {
  if (app.browser) app.browser.disconnect();
  app.browser = null;
}

// CPU of the process tree in % of one core while `during` runs (a promise-returning function).
async function cpuWhile(app, during) {
  const t0 = treeCpuTicks(app.child.pid);
  const at = Date.now();
  await during();
  return ((treeCpuTicks(app.child.pid) - t0) / TICKS_PER_SECOND / ((Date.now() - at) / 1000)) * 100;
}

async function idleCpu(app) {
  // The pointer rests far from the window, as while the user works elsewhere.
  xdotool('mousemove', 1270, 790);
  disconnect(app);
  await sleep(3000);
  return cpuWhile(app, () => sleep(20000));
}

// The pet's centre and radius on the screen.
async function petOnScreen(app, kind) {
  await connect(app);
  const where = await app.page.evaluate((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return { x: window.screenX + r.left + r.width / 2, y: window.screenY + r.top + r.height / 2, r: Math.min(r.width, r.height) / 2 };
  }, kind === 'app' ? '[data-testid="kivoro-pet"]' : '.pet');
  disconnect(app);
  return where;
}

// The pointer circling over the pet for 20 s, as a user's mouse passing by and around it.
async function circlingCpu(app, kind) {
  const c = await petOnScreen(app, kind);
  xdotool('mousemove', Math.round(c.x), Math.round(c.y));
  await sleep(1500);
  const cpu = await cpuWhile(app, () => circle(c, c.r * 0.8, 20));
  xdotool('mousemove', 1270, 790);
  return cpu;
}

// The pet dragged by its middle on a small circle for 10 s, then let go.
async function draggingCpu(app, kind) {
  const c = await petOnScreen(app, kind);
  xdotool('mousemove', Math.round(c.x), Math.round(c.y));
  await sleep(1500);
  const cpu = await cpuWhile(app, () => circle(c, 40, 10, { held: true }));
  xdotool('mousemove', 1270, 790);
  await sleep(1500);
  return cpu;
}

// The pointer resting still over the pet, after a moment to settle.
async function attendedCpu(app, kind) {
  const c = await petOnScreen(app, kind);
  xdotool('mousemove', Math.round(c.x), Math.round(c.y));
  await sleep(3000);
  const cpu = await cpuWhile(app, () => sleep(20000));
  xdotool('mousemove', 1270, 790);
  return cpu;
}

// The app's clock's tick times between `from` and `to` (ms since the epoch) of those the page
// recorded; none for the bare page, which has no clock. The first call starts the record;
// attaching the debugger changes the page and so runs a tick itself, after `to`.
async function tickTimes(app, kind, from = 0, to = 0) {
  if (kind !== 'app') return [];
  await connect(app);
  const at = await app.page.evaluate(
    ({ from, to }) => {
      if (window.__kivoroTicks === undefined) {
        window.__kivoroTicks = [];
        document.addEventListener('kivoro-animation-tick', () => {
          window.__kivoroTicks.push(Date.now());
          if (window.__kivoroTicks.length > 4000) window.__kivoroTicks.shift();
        });
      }
      return window.__kivoroTicks.filter((t) => t >= from && t < to);
    },
    { from, to },
  );
  disconnect(app);
  return at;
}

// Nobody attends: the keyboard and the pointer in another window, far from the pet. The pet's own remarks (idle
// lines, its schedule's remarks) are attention and wake it every minute or so, so the process
// tree's CPU is sampled each second with no debugger attached (3 minutes for the app, 1 for the
// bare page), and only the seconds in which the pet rested count: no tick of its clock in them or
// in the second before (the bare page, which has no clock, counts every second). Measured 35 s
// after the keyboard left. Resolves {cpu, share}: share is the part of the time at rest.
async function restingCpu(app, kind, work, ms = kind === 'app' ? 180000 : 60000) {
  work.elsewhere();
  await tickTimes(app, kind);
  await sleep(35000);
  const slices = await cpuSlices(app, ms);
  const at = slices.at(-1).to;
  const awake = await tickTimes(app, kind, slices[0].from - 1000, at);
  const resting = stillSlices(slices, awake);
  const seconds = resting.reduce((sum, s) => sum + (s.to - s.from), 0) / 1000;
  if (seconds < 10) console.error(`  (${kind}: the pet rested only ${seconds.toFixed(0)} s of ${ms / 1000} s)`);
  const counted = seconds > 0 ? resting : slices;
  const span = counted.reduce((sum, s) => sum + (s.to - s.from), 0) / 1000;
  const share = seconds / ((at - slices[0].from) / 1000);
  return { cpu: (counted.reduce((sum, s) => sum + s.cpu, 0) / TICKS_PER_SECOND / span) * 100, share };
}

// The process tree's CPU ticks in each second of the next `ms`: [{from, to, cpu}].
async function cpuSlices(app, ms) {
  const slices = [];
  let ticks = treeCpuTicks(app.child.pid);
  let at = Date.now();
  for (const end = at + ms; at < end; ) {
    await sleep(1000);
    const nowTicks = treeCpuTicks(app.child.pid);
    const now = Date.now();
    slices.push({ from: at, to: now, cpu: nowTicks - ticks });
    ticks = nowTicks;
    at = now;
  }
  return slices;
}

// The seconds at rest: no tick of the clock in them or in the second before.
const stillSlices = (slices, ticks) => slices.filter((s) => !ticks.some((t) => t >= s.from - 1000 && t < s.to));

// The resting pet woken by the pointer gliding in from 300 px left of the window at 2 px/ms:
// ms from its first move within 48 px of the window to the clock's first tick and to its first
// write of an animation's time (null for the bare page, which has no clock).
// With `jump` the pointer jumps from there into the margin in one move (a flick).
async function wake(app, kind, work, jump = false) {
  if (kind !== 'app') return { tick: null, write: null };
  await connect(app);
  const win = await windowRect(app.page);
  const y = win.y + Math.round(win.height / 2);
  work.elsewhere();
  xdotool('mousemove', Math.max(0, win.x - 300), y);
  await sleep(35000);
  await app.page.evaluate(() => {
    const seen = { tick: null, write: null, ticks: 0 };
    window.__kivoroWake = seen;
    const now = () => performance.timeOrigin + performance.now();
    document.addEventListener('kivoro-animation-tick', () => {
      seen.ticks += 1;
      seen.tick ??= now();
    });
    const time = Object.getOwnPropertyDescriptor(Animation.prototype, 'currentTime');
    Object.defineProperty(Animation.prototype, 'currentTime', {
      configurable: true,
      get: time.get,
      set(value) {
        seen.write ??= now();
        time.set.call(this, value);
      },
    });
  });
  // At rest: no tick for 2 s. The pointer then glides in, in one xdotool run per leg (a run per
  // step would glide at the speed of starting programs): to just outside the margin, then on
  // through it. A tick of its own before the pointer came near (a remark woke it) starts again.
  const glide = (from, to) => {
    const args = [];
    for (let x = from; x <= to; x += 10) args.push('mousemove', String(x), String(y), 'sleep', '0.005');
    xdotool(...args);
  };
  let near = null;
  let seen = null;
  for (let attempt = 0; attempt < 5 && near === null; attempt += 1) {
    for (let waited = 0; waited < 90000; waited += 2000) {
      const n = await app.page.evaluate(() => window.__kivoroWake.ticks);
      await sleep(2000);
      if ((await app.page.evaluate(() => window.__kivoroWake.ticks)) === n) break;
    }
    const before = await app.page.evaluate(() => Object.assign(window.__kivoroWake, { tick: null, write: null }).ticks);
    xdotool('mousemove', Math.max(0, win.x - 300), y);
    glide(Math.max(0, win.x - 300), win.x - 58);
    const during = (await app.page.evaluate(() => window.__kivoroWake.ticks)) - before;
    if (during !== 0) {
      console.error(`  (the wake: ${during} ticks before the pointer came near, attempt ${attempt + 1})`);
      work.elsewhere();
      continue;
    }
    near = Date.now();
    if (jump) xdotool('mousemove', win.x - 20, y);
    else glide(win.x - 48, win.x - 20);
    await sleep(2000);
    seen = await app.page.evaluate(() => window.__kivoroWake);
  }
  xdotool('mousemove', 1270, 790);
  if (near === null) return { tick: null, write: null };
  return { tick: seen.tick === null ? null : seen.tick - near, write: seen.write === null ? null : seen.write - near };
}

// What the page shows by itself over the day, recorded inside it (the debugger detached): the
// bubbles that appear, the status label's changes to a move's or performance's name,
// and the rest as the app tells it (none from a build that does not), with what showed at each wake.
function recordDay(page) {
  return page.evaluate(() => {
    const seen = { bubbles: [], labels: [], wakes: [], writes: {}, rests: [] };
    window.__kivoroDay = seen;
    // The clock's writes of each motion's time: its changed frames.
    const time = Object.getOwnPropertyDescriptor(Animation.prototype, 'currentTime');
    Object.defineProperty(Animation.prototype, 'currentTime', {
      configurable: true,
      get: time.get,
      set(value) {
        const name = String(this.animationName ?? '?').replace(/--(shift|turn)$/, '');
        seen.writes[name] = (seen.writes[name] ?? 0) + 1;
        time.set.call(this, value);
      },
    });
    const text = (selector) => document.querySelector(selector)?.textContent ?? null;
    let bubble = null;
    let label = text('[data-testid="kivoro-status-label"]');
    new MutationObserver(() => {
      const b = text('[data-testid="kivoro-bubble"]');
      if (b !== null && b !== bubble) seen.bubbles.push(b);
      bubble = b;
      const l = text('[data-testid="kivoro-status-label"]');
      if (l !== null && l !== label && /performing|dancing|singing|spinning|showtime/i.test(l)) seen.labels.push(l);
      label = l;
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    // The rest as the app tells it: each change with its time, and at each wake what showed.
    document.addEventListener('kivoro-rest', (e) => {
      seen.rests.push({ at: Date.now(), resting: e.detail === true });
      if (e.detail === true) return;
      const body = document.querySelector('[data-testid="kivoro-pet-body"]')?.className.match(/poddo-[a-z-]+/g) ?? [];
      seen.wakes.push({
        bubble: bubble !== null,
        focus: document.hasFocus(),
        panel: document.querySelector('[data-testid="kivoro-panel"]') !== null,
        label,
        body: body.filter((c) => c !== 'poddo-float').join(' '),
      });
    });
  });
}

// What showed as the pet woke, in words, with counts.
function wakeCauses(wakes) {
  const counts = {};
  for (const w of wakes) {
    const what = [w.bubble && 'a bubble', w.focus && 'the keyboard', w.body && w.body, !w.bubble && !w.focus && !w.body && 'nothing seen'].filter(Boolean).join(' + ');
    counts[what] = (counts[what] ?? 0) + 1;
  }
  return Object.entries(counts).map(([what, n]) => `${what} ${n}`).join(', ') || 'none';
}

// The unattended day: the keyboard in another window, the pointer far from the pet, for `ms`.
// CPU of the process tree over all of it, sampled each second with no debugger attached; the
// share at rest counts the seconds with no tick of the clock in them or in the second before.
// Resolves {cpu, share, bubbles, motions, wakes}.
async function unattendedDay(app, kind, work, ms) {
  work.elsewhere();
  if (kind === 'app') {
    await connect(app);
    await recordDay(app.page);
    // Starts the record of ticks, and detaches.
    await tickTimes(app, kind);
  }
  const slices = await cpuSlices(app, ms);
  const [from, at] = [slices[0].from, slices.at(-1).to];
  const cpu = (slices.reduce((sum, x) => sum + x.cpu, 0) / TICKS_PER_SECOND / ((at - from) / 1000)) * 100;
  if (kind !== 'app') return { cpu, share: 1, told: null, bubbles: 0, motions: 0, wakes: '' };
  const awake = await tickTimes(app, kind, from - 1000, at);
  const still = stillSlices(slices, awake);
  const share = still.reduce((sum, x) => sum + (x.to - x.from), 0) / (at - from);
  await connect(app);
  const seen = await app.page.evaluate(() => window.__kivoroDay);
  disconnect(app);
  // The time at rest as the app tells it, where it does.
  let told = null;
  if (seen.rests.length > 0) {
    let restingSince = seen.rests[0].resting ? null : from;
    told = 0;
    for (const r of seen.rests) {
      if (r.resting) restingSince = r.at;
      else if (restingSince !== null) {
        told += r.at - restingSince;
        restingSince = null;
      }
    }
    if (restingSince !== null) told += at - restingSince;
    told /= at - from;
  }
  const frames = Object.entries(seen.writes).sort((x, y) => y[1] - x[1]).map(([name, n]) => `${name} ${n}`).join(', ');
  return { cpu, share, told, bubbles: seen.bubbles.length, motions: seen.labels.length, wakes: wakeCauses(seen.wakes), lines: seen.bubbles, labels: seen.labels, frames };
}

// The day, compact and then with the panel open (opened by hand, the keyboard then taken away).
async function dayFigures(app, kind, work, r) {
  const compact = await unattendedDay(app, kind, work, dayMs);
  [r.dayCompact, r.dayCompactShare, r.dayCompactTold, r.dayBubbles, r.dayMotions] = [compact.cpu, compact.share, compact.told, compact.bubbles, compact.motions];
  if (kind === 'app') {
    console.error(`  app, compact day: woke on ${compact.wakes}; moves and performances: ${compact.labels.join(' | ') || 'none'}`);
    console.error(`  app, compact day: the clock's writes by motion: ${compact.frames || 'none'}`);
    console.error(`  app, compact day: bubbles: ${compact.lines.map((l) => JSON.stringify(l.slice(0, 48))).join(', ') || 'none'}`);
    // The compact pet at rest woken by a glide and by a jump (with the panel open the pointer
    // near is no attention: the panel holds the mouse).
    for (const [jump, tick, write] of [[false, 'wakeTick', 'wakeWrite'], [true, 'jumpTick', 'jumpWrite']]) {
      const woken = await wake(app, kind, work, jump);
      [r[tick], r[write]] = [woken.tick, woken.write];
    }
    await connect(app);
    await openPanelByHand(app);
    disconnect(app);
  }
  const panel = await unattendedDay(app, kind, work, dayMs);
  [r.dayPanel, r.dayPanelShare, r.dayPanelTold, r.dayPanelBubbles] = [panel.cpu, panel.share, panel.told, panel.bubbles];
  if (kind === 'app') {
    console.error(`  app, panel day: woke on ${panel.wakes}; the clock's writes by motion: ${panel.frames || 'none'}`);
    console.error(`  app, panel day: bubbles: ${panel.lines.map((l) => JSON.stringify(l.slice(0, 48))).join(', ') || 'none'}`);
  }
}

// The window unmapped (as a window manager does when it is minimised) for 10 s.
async function minimisedCpu(app) {
  const ids = execFileSync('xdotool', ['search', '--pid', String(app.child.pid)]).toString().trim().split('\n');
  for (const id of ids) xdotool('windowunmap', id);
  await sleep(3000);
  const cpu = await cpuWhile(app, () => sleep(10000));
  for (const id of ids) xdotool('windowmap', id);
  await sleep(2000);
  return cpu;
}

async function runOnce(kind) {
  const home = makeHome();
  const app = await startApp(home, KINDS[kind]);
  // Another window, to take the keyboard from the app's.
  const away = await startWorkWindow('kivoro-bench-away');
  const r = {};
  try {
    await app.page.waitForFunction(() => performance.timing.loadEventEnd > 0, { timeout: 20000 });
    r.load = (await app.page.evaluate(() => performance.timing.loadEventEnd)) - app.startedAt;
    await sleep(10000);
    r.pssOnboarding = treePssKiB(app.child.pid) / 1024;
    r.ussOnboarding = treeUssKiB(app.child.pid) / 1024;
    const echo = { name: 'plugin:app|version', args: {} };
    const onboarded = Date.now();
    if (kind === 'app') {
      const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
      if (!done.ok) throw new Error(done.error);
      const first = await shellInvoke(app.page, 'generate_proactive_event', {});
      if (!first.ok) throw new Error(first.error);
      await app.page.reload();
      await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: 15000 });
      [r.echo, r.bootstrap, r.proactive] = await roundTrips(app.page, [
        echo,
        { name: 'bootstrap_bexo', args: {} },
        { name: 'generate_proactive_event', args: {}, quiet: true },
      ]);
    } else {
      [r.echo] = await roundTrips(app.page, [echo]);
      r.bootstrap = r.echo;
      r.proactive = r.echo;
    }
    await sleep(10000);
    if (dayOnly) {
      disconnect(app);
      await dayFigures(app, kind, away, r);
    } else {
      r.pssCompact = treePssKiB(app.child.pid) / 1024;
      r.ussCompact = treeUssKiB(app.child.pid) / 1024;
      r.cpu = await idleCpu(app);
      await sleep(Math.max(0, onboarded + 60000 - Date.now()));
      r.pssLate = treePssKiB(app.child.pid) / 1024;
      r.ussLate = treeUssKiB(app.child.pid) / 1024;
      // A helper process that comes and goes (the web engine's video capture service, for one)
      // shows in the memory figures: the count tells such runs apart.
      r.processesLate = descendants(app.child.pid).length;
      ({ cpu: r.cpuResting, share: r.restShare } = await restingCpu(app, kind, away));
      r.cpuAttended = await attendedCpu(app, kind);
      const woken = await wake(app, kind, away);
      r.wakeTick = woken.tick;
      r.wakeWrite = woken.write;
      r.cpuCircling = await circlingCpu(app, kind);
      r.cpuCirclingOwnIdle = r.cpuCircling / r.cpu;
      r.cpuDragging = await draggingCpu(app, kind);
      r.cpuMinimised = await minimisedCpu(app);
      await connect(app);
      if (kind === 'app') {
        // By hand: a real double-click gives the window the keyboard as the window manager does,
        // so that a click elsewhere takes it away again (a debugger's click focuses the page alone).
        await openPanelByHand(app);
      }
      r.cpuPanel = await idleCpu(app);
      ({ cpu: r.cpuPanelResting, share: r.panelRestShare } = await restingCpu(app, kind, away));
    }
  } finally {
    away.stop();
    await stopApp(app);
    removeHome(home);
  }
  console.log(`${kind}: ${Object.entries(r).map(([k, v]) => `${k} ${v === null ? '-' : v.toFixed(2)}`).join(', ')}`);
  return r;
}

const order = [];
// The day is measured beside the bare page on the app's own back end alone.
const kinds = dayOnly ? ['app', 'bareSame'] : ['app', 'bare', 'bareSame'];
for (let i = 0; i < pairs; i++) order.push(...(i % 2 === 0 ? kinds : [...kinds].reverse()));
const runs = { app: [], bare: [], bareSame: [] };
console.log(`app: ${appBinary}\nbare: ${bareBinary}`);
// A person's desktop: a window manager (which moves the keyboard focus on a click) and a compositor.
const desktop = await startDesktop();
try {
  for (const kind of order) runs[kind].push(await runOnce(kind));
} finally {
  await desktop.stop();
}

const figures = [
  ['idle CPU, compact pet (% of one core)', 'cpu'],
  ['idle CPU, panel open (% of one core) / bare idle', 'cpuPanel'],
  ['resting CPU, compact pet, the seconds at rest (% of one core)', 'cpuResting'],
  ['resting CPU, panel open, the keyboard elsewhere, the seconds at rest (% of one core)', 'cpuPanelResting'],
  ['attended idle CPU, the pointer still over the pet (% of one core)', 'cpuAttended'],
  ['CPU, pointer circling the pet (% of one core)', 'cpuCircling'],
  ['CPU, pointer circling / own idle', 'cpuCirclingOwnIdle'],
  ['CPU, dragging the pet (% of one core)', 'cpuDragging'],
  ['CPU, minimised (% of one core)', 'cpuMinimised'],
  ['total PSS, onboarding screen (MiB)', 'pssOnboarding'],
  ['total PSS, compact pet (MiB)', 'pssCompact'],
  ['USS, onboarding screen (MiB)', 'ussOnboarding'],
  ['USS, compact pet (MiB)', 'ussCompact'],
  ['total PSS, 60 s after onboarding (MiB)', 'pssLate'],
  ['USS, 60 s after onboarding (MiB)', 'ussLate'],
  ['processes, 60 s after onboarding', 'processesLate'],
  ['start to load event (ms)', 'load'],
  ['echo plugin:app|version p50 (ms)', 'echo'],
  ['bootstrap_bexo p50 (ms) / bare echo', 'bootstrap'],
  ['quiet generate_proactive_event p50 (ms) / bare echo', 'proactive'],
];
console.log(`\n${pairs} pairs, medians; ratio = median of the per-pair ratios (min .. max)`);
const f = (x) => (x >= 100 ? x.toFixed(0) : x.toFixed(2));
const ratio = (a, b) => {
  const ratios = a.map((x, i) => x / b[i]);
  return `${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)} .. ${Math.max(...ratios).toFixed(2)})`;
};
if (dayOnly) {
  const minutes = dayMs / 60000;
  console.log('| figure | app | bare, app\'s back end | app / bare |');
  console.log('|---|---|---|---|');
  for (const [label, key] of [[`unattended ${minutes} min, compact (% of one core)`, 'dayCompact'], [`unattended ${minutes} min, panel open, keyboard elsewhere (% of one core)`, 'dayPanel']]) {
    const [a, c] = ['app', 'bareSame'].map((kind) => runs[kind].map((r) => r[key]));
    console.log(`| ${label} | ${f(median(a))} | ${f(median(c))} | ${ratio(a, c)} |`);
  }
  for (const [label, key, scale] of [
    ['compact, share at rest: seconds without a tick (%)', 'dayCompactShare', 100],
    ['compact, share at rest as the app tells it (%)', 'dayCompactTold', 100],
    ['panel open, share at rest: seconds without a tick (%)', 'dayPanelShare', 100],
    ['panel open, share at rest as the app tells it (%)', 'dayPanelTold', 100],
    ['compact, the pet\'s own bubbles seen', 'dayBubbles', 1],
    ['compact, moves and performances seen (status label changes)', 'dayMotions', 1],
    ['panel open, the pet\'s own bubbles seen', 'dayPanelBubbles', 1],
  ]) {
    const xs = runs.app.map((r) => r[key]).filter((x) => x !== null && x !== undefined);
    console.log(`| ${label} | ${xs.length ? f(scale * median(xs)) : '-'} | — | — |`);
  }
  for (const [label, key] of [
    ['the wake, a glide, to the clock\'s first tick', 'wakeTick'],
    ['the wake, a glide, to the first changed frame', 'wakeWrite'],
    ['the wake, a jump, to the clock\'s first tick', 'jumpTick'],
    ['the wake, a jump, to the first changed frame', 'jumpWrite'],
  ]) {
    const ms = runs.app.map((r) => r[key]).filter((x) => x !== null && x !== undefined);
    if (ms.length) console.log(`| ${label} (ms; / 125 ms tick) | ${f(median(ms))} (${ms.map((x) => x.toFixed(0)).join(', ')}) | — | ${(median(ms) / 125).toFixed(2)} |`);
  }
  process.exit(0);
}

console.log('| figure | app | bare | bare, app\'s back end | app / bare | app / bare, app\'s back end |');
console.log('|---|---|---|---|---|---|');
// The wake is the app's alone: ms, and as a ratio to the clock's tick.
const wakes = (key) => runs.app.map((r) => r[key]).filter((x) => x !== null);
for (const [label, key] of [['the wake, to the clock\'s first tick', 'wakeTick'], ['the wake, to the first changed frame', 'wakeWrite']]) {
  const ms = wakes(key);
  if (ms.length) console.log(`| ${label} (ms; / 125 ms tick) | ${f(median(ms))} | — | — | ${(median(ms) / 125).toFixed(2)} | — |`);
}
// How much of the time nobody attended the app's pet rested (its own remarks wake it).
for (const [label, key] of [['compact pet at rest, of the time nobody attended', 'restShare'], ['panel open at rest, of the time nobody attended', 'panelRestShare']]) {
  console.log(`| ${label} (%) | ${f(100 * median(runs.app.map((r) => r[key])))} | — | — | — | — |`);
}
for (const [label, key] of figures) {
  const [a, b, c] = ['app', 'bare', 'bareSame'].map((kind) => runs[kind].map((r) => r[key]));
  console.log(`| ${label} | ${f(median(a))} | ${f(median(b))} | ${f(median(c))} | ${ratio(a, b)} | ${ratio(a, c)} |`);
}
