// Start-up benchmark of the real application: starts it N times (default 5) on the current
// display and prints the median time from process start to the page's load event, and the
// total PSS of the application's processes (web engine helpers included) after 10 s idle.
//
//   xvfb-run -a node bench/startup.mjs [runs]
import { treePssKiB } from './process_tree.mjs';
import { makeHome, removeHome, sleep, startApp, stopApp } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 5);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const times = [];
const pss = [];
for (let i = 0; i < runs; i++) {
  const home = makeHome();
  const app = await startApp(home);
  try {
    await app.page.waitForFunction(() => performance.timing.loadEventEnd > 0, { timeout: 20000 });
    const loaded = await app.page.evaluate(() => performance.timing.loadEventEnd);
    times.push(loaded - app.startedAt);
    await sleep(10000);
    pss.push(treePssKiB(app.child.pid));
  } finally {
    await stopApp(app);
    removeHome(home);
  }
  console.log(`run ${i + 1}: ${times.at(-1)} ms to page loaded, ${(pss.at(-1) / 1024).toFixed(1)} MiB PSS`);
}
console.log(`median start-up to page loaded: ${median(times)} ms over ${runs} runs`);
console.log(`median total PSS after 10 s idle: ${(median(pss) / 1024).toFixed(1)} MiB`);
