// Where the idle CPU goes: measures the app's CPU for 20 s in each of a few page states.
//   xvfb-run -a node bench/cpu_probe.mjs
import { execFileSync } from 'node:child_process';
import { makeHome, PREFERENCES, removeHome, shellInvoke, sleep, startApp, stopApp } from '../tests/e2e/harness.mjs';
import { treeCpuTicks } from './process_tree.mjs';

const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
const home = makeHome();
const app = await startApp(home, { env: { QTWEBENGINE_CHROMIUM_FLAGS: process.env.KIVORO_PROBE_FLAGS ?? '--disable-gpu', ...(process.env.QT_QUICK_BACKEND ? { QT_QUICK_BACKEND: process.env.QT_QUICK_BACKEND } : {}) } });
async function measure(label) {
  await sleep(3000);
  const t0 = treeCpuTicks(app.child.pid);
  await sleep(20000);
  console.log(`${label}: ${(((treeCpuTicks(app.child.pid) - t0) / hz / 20) * 100).toFixed(1)}% CPU`);
}
try {
  await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
  await app.page.reload();
  await app.page.waitForSelector('[data-testid="kivoro-pet"]', { timeout: 15000 });
  await measure('animated pet');
  if (process.env.KIVORO_PROBE_QUICK) process.exit(0);
  const variants = [
    ['no filters at all', '[class*="poddo-"], [class*="kivoro-"] { filter: none !important; }'],
    ['filters back, glow layer without animation', '.poddo-glow, [class*="poddo-glow-"] { animation: none !important; }'],
  ];
  for (const [label, css] of variants) {
    const handle = await app.page.addStyleTag({ content: css });
    await measure(label);
    await handle.evaluate((el) => el.remove());
  }
  await app.page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await measure('reduced motion');
  await app.page.emulateMediaFeatures([]);
  await app.page.addStyleTag({ content: '*{animation-play-state: paused !important; transition: none !important}' });
  await measure('animations paused');
} finally {
  await stopApp(app);
  removeHome(home);
}
