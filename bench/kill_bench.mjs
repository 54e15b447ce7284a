// Kill benchmark of the real application: starts it N times (default 20) on one data folder,
// runs a burst of writes from the page, and kills the process with SIGKILL at a random moment
// during the burst. After each kill the store must pass its integrity check and hold every
// write the core had acknowledged. Each write stores a growing pet name, so the stored name
// is at least the last acknowledged one (or the one in flight when the kill came).
//
//   xvfb-run -a node bench/kill_bench.mjs [runs]
import path from 'node:path';
import { PREFERENCES, dataDir, makeHome, removeHome, shellInvoke, sleep, sql, startApp } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 20);
const home = makeHome();
const store = path.join(dataDir(home), 'poddo.sqlite3');

let intact = 0;
let lost = 0;
let checked = 0;
let next = 1;
try {
  for (let run = 1; run <= runs; run += 1) {
    const app = await startApp(home);
    if (run === 1) await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
    // The page writes as fast as it can and records what was acknowledged.
    await app.page.evaluate((prefs, from) => {
      window.__acked = from - 1;
      (async () => {
        for (let n = from; ; n += 1) {
          await window.__KIVORO_SHELL__.invoke('update_preferences', { ...prefs, poddoName: `pet-${n}` });
          window.__acked = n;
        }
      })();
    }, PREFERENCES, next);
    await sleep(200 + Math.random() * 1500);
    const acked = await app.page.evaluate(() => window.__acked);
    app.child.kill('SIGKILL');
    await app.exited;
    try {
      app.browser.disconnect();
    } catch {}

    const ok = sql(store, 'PRAGMA integrity_check')[0][0] === 'ok';
    if (ok) intact += 1;
    const name = sql(store, 'SELECT poddo_name FROM settings WHERE id = 1')[0]?.[0] ?? '';
    const stored = Number(String(name).replace('pet-', '')) || 0;
    const writes = Math.max(0, acked - next + 1);
    checked += writes;
    if (stored < acked) lost += acked - stored;
    console.log(`run ${run}: ${writes} acknowledged, stored pet-${stored}, integrity ${ok ? 'ok' : 'FAILED'}`);
    next = Math.max(stored, acked) + 1;
  }
} finally {
  removeHome(home);
}
console.log(`runs: ${runs}, intact stores: ${intact}, acknowledged writes checked: ${checked}, lost: ${lost}`);
