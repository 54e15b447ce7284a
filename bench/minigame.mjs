// A mini-game in the real window: the CPU of all the app's processes while a round runs for
// 60 s (an answer every 2 s), next to the idle pet in the same run, and the page's JS heap
// (after a collection) before and after ten games opened, played and closed.
//
//   xvfb-run -a node bench/minigame.mjs [seconds]
import { makeHome, PREFERENCES, removeHome, shellInvoke, sleep, startApp, stopApp } from '../tests/e2e/harness.mjs';
import { treeCpuTicks, TICKS_PER_SECOND } from './process_tree.mjs';

const seconds = Number(process.argv[2] ?? 60);
const home = makeHome();
const app = await startApp(home);
const { page } = app;

async function cpuOver(ms, during = async () => {}) {
  const t0 = treeCpuTicks(app.child.pid);
  const at = Date.now();
  await during(ms);
  const left = ms - (Date.now() - at);
  if (left > 0) await sleep(left);
  return ((treeCpuTicks(app.child.pid) - t0) / TICKS_PER_SECOND / ((Date.now() - at) / 1000)) * 100;
}

async function heapMiB(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize / 1048576;
}

async function openGames() {
  if (!(await page.$('[data-testid="kivoro-open-games"]'))) {
    const box = await (await page.waitForSelector('[data-testid="kivoro-pet"]')).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2, delay: 30 });
  }
  await (await page.waitForSelector('[data-testid="kivoro-open-games"]', { timeout: 15000 })).click();
  await page.waitForSelector('[data-testid="kivoro-mini-games"]');
  await page.click('[data-testid="kivoro-game-logic_gate"]');
}

const answer = () => page.click('[data-testid="kivoro-game-option-true"]').catch(() => {});

try {
  const done = await shellInvoke(page, 'complete_onboarding', { ...PREFERENCES, muted: true });
  if (!done.ok) throw new Error(done.error);
  await page.reload();
  await page.waitForSelector('[data-testid="kivoro-pet"] svg', { timeout: 15000 });
  const cdp = await page.target().createCDPSession();
  await sleep(5000);

  const idle = await cpuOver(seconds * 1000);
  await openGames();
  await page.click('[data-testid="kivoro-games-start"]');
  const playing = await cpuOver(seconds * 1000, async (ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      await sleep(2000);
      // Keep the round running: restart it when the time is up.
      const status = await page.$eval('[data-testid="kivoro-games-status"]', (el) => el.textContent).catch(() => '');
      if (!status.startsWith('Round active')) await page.click('[data-testid="kivoro-games-start"]').catch(() => {});
      else await answer();
    }
  });
  await page.click('[data-testid="kivoro-games-close"]');

  const before = await heapMiB(cdp);
  for (let game = 0; game < 10; game += 1) {
    await openGames();
    await page.click('[data-testid="kivoro-games-start"]');
    for (let i = 0; i < 10; i += 1) await answer();
    await page.click('[data-testid="kivoro-games-close"]');
    await sleep(300);
  }
  await sleep(2000);
  const after = await heapMiB(cdp);

  console.log(`idle pet:          ${idle.toFixed(1)}% CPU over ${seconds} s`);
  console.log(`mini-game running: ${playing.toFixed(1)}% CPU over ${seconds} s`);
  console.log(`JS heap: ${before.toFixed(2)} MiB before, ${after.toFixed(2)} MiB after ten games (${(after - before).toFixed(2)} MiB)`);
} finally {
  await stopApp(app);
  removeHome(home);
}
