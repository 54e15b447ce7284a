// The application next to the bare page (bench/bare_page: the same window with one CSS animation
// and an echo bridge), run interleaved A B B A ... so that load on the machine falls on both alike.
// Prints each figure as app / bare = ratio, the ratio's median and its spread over the pairs.
//
//   xvfb-run -a node bench/side_by_side.mjs [pairs, default 5]
//
// KIVORO_APP is the application (else build-test/kivoro), KIVORO_BARE_PAGE the bare page (else
// build-test/bench/kivoro_bare_page). Per run: start to the load event; total PSS and USS of the process
// tree 10 s after start (the onboarding screen), 10 s and 60 s after the onboarding (the compact
// pet); idle CPU over 20 s with no debugger attached and the pointer far away, of the compact pet
// and then of the open panel (opened by a double-click on the pet, nothing typed; the bare page
// simply idles again); round trips through the bridge (the bare page answers every call with its
// echo).
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { appBinary, makeHome, PREFERENCES, removeHome, shellInvoke, sleep, startApp, stopApp, xdotool } from '../tests/e2e/harness.mjs';
import { descendants, treeCpuTicks, treePssKiB, treeUssKiB, TICKS_PER_SECOND } from './process_tree.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(path.join(root, 'ui', 'package.json'))('puppeteer-core');
const pairs = Number(process.argv[2] ?? 5);
const bareBinary = process.env.KIVORO_BARE_PAGE ?? path.join(root, 'build-test', 'bench', 'kivoro_bare_page');
const calls = 200;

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

async function idleCpu(app) {
  // The pointer rests far from the window, as while the user works elsewhere.
  xdotool('mousemove', 1270, 790);
  if (app.browser) app.browser.disconnect();
  app.browser = null;
  await sleep(3000);
  const t0 = treeCpuTicks(app.child.pid);
  const at = Date.now();
  await sleep(20000);
  return ((treeCpuTicks(app.child.pid) - t0) / TICKS_PER_SECOND / ((Date.now() - at) / 1000)) * 100;
}

async function runOnce(kind) {
  const home = makeHome();
  const app = await startApp(home, kind === 'bare' ? { binary: bareBinary } : {});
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
    r.pssCompact = treePssKiB(app.child.pid) / 1024;
    r.ussCompact = treeUssKiB(app.child.pid) / 1024;
    r.cpu = await idleCpu(app);
    await sleep(Math.max(0, onboarded + 60000 - Date.now()));
    r.pssLate = treePssKiB(app.child.pid) / 1024;
    r.ussLate = treeUssKiB(app.child.pid) / 1024;
    // A helper process that comes and goes (the web engine's video capture service, for one)
    // shows in the memory figures: the count tells such runs apart.
    r.processesLate = descendants(app.child.pid).length;
    await connect(app);
    if (kind === 'app') {
      await app.page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
      await app.page.waitForSelector('[data-testid="kivoro-panel"]', { timeout: 15000 });
    }
    r.cpuPanel = await idleCpu(app);
  } finally {
    await stopApp(app);
    removeHome(home);
  }
  console.log(`${kind}: ${Object.entries(r).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ')}`);
  return r;
}

const order = [];
for (let i = 0; i < pairs; i++) order.push(...(i % 2 === 0 ? ['app', 'bare'] : ['bare', 'app']));
const runs = { app: [], bare: [] };
console.log(`app: ${appBinary}\nbare: ${bareBinary}`);
for (const kind of order) runs[kind].push(await runOnce(kind));

const figures = [
  ['idle CPU, compact pet (% of one core)', 'cpu'],
  ['idle CPU, panel open (% of one core) / bare idle', 'cpuPanel'],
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
console.log('| figure | app | bare | app / bare |');
console.log('|---|---|---|---|');
for (const [label, key] of figures) {
  const a = runs.app.map((r) => r[key]);
  const b = runs.bare.map((r) => r[key]);
  const ratios = a.map((x, i) => x / b[i]);
  const f = (x) => (x >= 100 ? x.toFixed(0) : x.toFixed(2));
  console.log(`| ${label} | ${f(median(a))} | ${f(median(b))} | ${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)} .. ${Math.max(...ratios).toFixed(2)}) |`);
}
