// Where the idle CPU goes: changes of the running page measured against the page as it is, in
// one app run, interleaved (as is, changed, as is, changed ...) so that load falls on both alike.
//
//   xvfb-run -a node bench/cpu_probe.mjs [variants.mjs]
//
// A variants module exports default [{ label, apply, revert }], `apply` and `revert` being page
// scripts (strings); without one the built-in variants below run. KIVORO_PROBE_REPS pairs per
// variant (default 3), KIVORO_PROBE_SECS seconds per measurement (default 8);
// KIVORO_PROBE_RANDOM fixes the page's Math.random, so that the pet keeps one motion variant;
// KIVORO_PROBE_PANEL=1 opens the panel (a double-click on the pet, nothing typed) before measuring;
// KIVORO_PROBE_CIRCLE=1 measures with the pointer circling over the pet instead of far away,
// KIVORO_PROBE_OVER=1 with the pointer resting still over the pet's centre.
// Each figure is the process tree's CPU in % of one core, median over the pairs, split into the
// display compositor, the renderer's main thread and its raster workers.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { makeHome, PREFERENCES, removeHome, shellInvoke, sleep, startApp, stopApp, xdotool } from '../tests/e2e/harness.mjs';
import { circle } from './pointer_circle.mjs';
import { style, unstyle } from './probe_styles.mjs';
import { TICKS_PER_SECOND, treeThreadTicks } from './process_tree.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(path.join(root, 'ui', 'package.json'))('puppeteer-core');
const reps = Number(process.env.KIVORO_PROBE_REPS ?? 3);
const secs = Number(process.env.KIVORO_PROBE_SECS ?? 8);

const BUILT_IN = [
  { label: 'nothing moves', apply: style('.kivoro-low-power * { animation: none !important; }'), revert: unstyle },
  { label: 'glow layers hidden', apply: style('.kivoro-glow-layer { display: none !important; }'), revert: unstyle },
  {
    label: 'lamp and ears still',
    apply: style('.kivoro-low-power .poddo-lamp-core, .kivoro-low-power .poddo-lamp-halo, .kivoro-low-power .poddo-ear { animation-name: none !important; }'),
    revert: unstyle,
  },
  {
    label: 'no tone filter',
    apply: `(() => { const g = document.querySelector('.kivoro-glow-tone'); window.__kivoroProbeTone = g?.getAttribute('filter'); g?.removeAttribute('filter'); })()`,
    revert: `(() => { const g = document.querySelector('.kivoro-glow-tone'); if (g && window.__kivoroProbeTone) g.setAttribute('filter', window.__kivoroProbeTone); })()`,
  },
];
const variants = process.argv[2] ? (await import(pathToFileURL(path.resolve(process.argv[2])).href)).default : BUILT_IN;

const group = (name) => (name.includes('VizCompositor') ? 'viz' : name === 'QtWebEngineProc' ? 'main' : name.startsWith('CompositorTileW') ? 'tiles' : 'other');

// The pet's centre on the screen and the radius the pointer circles at, when it circles.
let circling = null;

async function measure(app) {
  const moving = circling ? circle(circling, circling.r, secs + 3) : null;
  await sleep(2500);
  const before = treeThreadTicks(app.child.pid);
  const t0 = Date.now();
  await sleep(secs * 1000);
  const after = treeThreadTicks(app.child.pid);
  await moving;
  const dt = (Date.now() - t0) / 1000;
  const r = { total: 0, viz: 0, main: 0, tiles: 0, other: 0 };
  for (const [id, v] of after) {
    const d = ((v.ticks - (before.get(id)?.ticks ?? 0)) / TICKS_PER_SECOND / dt) * 100;
    r.total += d;
    r[group(v.name)] += d;
  }
  return r;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const show = (runs) =>
  `${median(runs.map((r) => r.total)).toFixed(1)} (viz ${median(runs.map((r) => r.viz)).toFixed(1)}, main ${median(runs.map((r) => r.main)).toFixed(1)}, tiles ${median(runs.map((r) => r.tiles)).toFixed(1)})`;

const home = makeHome();
const app = await startApp(home);
const connect = async () => {
  if (app.browser) return;
  app.browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${app.port}`, defaultViewport: null });
  app.page = (await app.browser.pages()).find((p) => p.url().startsWith('kivoro://'));
};
const disconnect = () => {
  if (app.browser) app.browser.disconnect();
  app.browser = null;
};
const run = async (script) => {
  if (!script) return;
  await connect();
  await app.page.evaluate(script);
};
try {
  const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
  if (!done.ok) throw new Error(done.error);
  if (process.env.KIVORO_PROBE_RANDOM) {
    await app.page.evaluateOnNewDocument((r) => {
      Math.random = () => r;
    }, Number(process.env.KIVORO_PROBE_RANDOM));
  }
  await app.page.reload();
  await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: 15000 });
  if (process.env.KIVORO_PROBE_PANEL === '1') {
    await app.page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
    await app.page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: 15000 });
  }
  xdotool('mousemove', 1270, 790); // the pointer far from the window
  const petOnScreen = () =>
    app.page.evaluate(() => {
      const r = document.querySelector('[data-testid="kivoro-pet"]').getBoundingClientRect();
      return { x: window.screenX + r.left + r.width / 2, y: window.screenY + r.top + r.height / 2, r: 0.8 * Math.min(r.width, r.height) / 2 };
    });
  if (process.env.KIVORO_PROBE_CIRCLE === '1') circling = await petOnScreen();
  else if (process.env.KIVORO_PROBE_OVER === '1') {
    const at = await petOnScreen();
    xdotool('mousemove', Math.round(at.x), Math.round(at.y));
  }
  for (const v of variants) {
    const base = [];
    const changed = [];
    for (let i = 0; i < reps; i++) {
      disconnect(); // no debugger attached while measuring
      base.push(await measure(app));
      await run(v.apply);
      disconnect();
      changed.push(await measure(app));
      await run(v.revert);
    }
    console.log(`${v.label}: ${show(changed)}  as is: ${show(base)}`);
  }
} finally {
  disconnect();
  await stopApp(app);
  removeHome(home);
}
