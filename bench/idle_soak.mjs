// Idle soak of the real application: runs it idle (the pet animating) on the current display,
// samples the total PSS, the private memory (USS) and the CPU use of all its processes every 30 s,
// and prints the memory growth per hour and the mean CPU. Run it alone: while another Qt WebEngine
// program runs, the two share the library pages both have read, and both figures drop.
//
//   xvfb-run -a node bench/idle_soak.mjs [minutes]
import { makeHome, PREFERENCES, removeHome, shellInvoke, sleep, startApp, stopApp } from '../tests/e2e/harness.mjs';
import { treeCpuTicks, treePssKiB, treeUssKiB, TICKS_PER_SECOND } from './process_tree.mjs';

const minutes = Number(process.argv[2] ?? 10);
const everyMs = 30000;

const home = makeHome();
const app = await startApp(home);
try {
  // A pet after onboarding, in its compact window: what a user leaves running all day.
  const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
  if (!done.ok) throw new Error(done.error);
  await app.page.reload();
  await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: 15000 });
  app.browser.disconnect(); // no debugger attached while measuring
  await sleep(20000);

  const samples = [];
  let lastTicks = treeCpuTicks(app.child.pid);
  let lastAt = Date.now();
  const end = Date.now() + minutes * 60000;
  while (Date.now() < end) {
    await sleep(everyMs);
    const ticks = treeCpuTicks(app.child.pid);
    const at = Date.now();
    const cpu = ((ticks - lastTicks) / TICKS_PER_SECOND) / ((at - lastAt) / 1000);
    lastTicks = ticks;
    lastAt = at;
    const pss = treePssKiB(app.child.pid);
    const uss = treeUssKiB(app.child.pid);
    samples.push({ t: at, pss, uss, cpu });
    console.log(`${((at - samples[0].t) / 60000).toFixed(1)} min: ${(pss / 1024).toFixed(1)} MiB PSS, ${(uss / 1024).toFixed(1)} MiB USS, CPU ${(cpu * 100).toFixed(1)}%`);
  }

  // Least-squares slope of each memory figure over time.
  const t0 = samples[0].t;
  const xs = samples.map((s) => (s.t - t0) / 3600000);
  const mx = xs.reduce((a, b) => a + b, 0) / xs.length;
  for (const key of ['pss', 'uss']) {
    const ys = samples.map((s) => s[key] / 1024);
    const my = ys.reduce((a, b) => a + b, 0) / ys.length;
    const slope = xs.reduce((a, x, i) => a + (x - mx) * (ys[i] - my), 0) / xs.reduce((a, x) => a + (x - mx) ** 2, 0);
    console.log(`${key.toUpperCase()} growth: ${slope.toFixed(1)} MiB per hour (from ${ys[0].toFixed(1)} to ${ys.at(-1).toFixed(1)} MiB over ${minutes} min)`);
  }
  const meanCpu = samples.reduce((a, s) => a + s.cpu, 0) / samples.length;
  console.log(`mean CPU: ${(meanCpu * 100).toFixed(1)}% of one core`);
} finally {
  app.browser = null;
  await stopApp(app);
  removeHome(home);
}
