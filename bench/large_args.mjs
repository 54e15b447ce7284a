// How long cheap calls wait while the window reads a large argument, next to the same call with
// a small one, in one run.
//
//   xvfb-run -a node bench/large_args.mjs [rounds, default 5]
//
// Starts the real application (KIVORO_APP, else build-test/kivoro) with a fresh home. Each round keeps
// a loop of the echo plugin:app|version going while update_preferences is sent once with a short
// name and once with a 20 MB one (a command's text is read where the command runs, off the
// window's thread), alternating, and prints the worst echo wait of each and their ratio.
import { makeHome, PREFERENCES, removeHome, shellInvoke, startApp, stopApp } from '../tests/e2e/harness.mjs';

const rounds = Number(process.argv[2] ?? 5);
const BIG = 20 * 1024 * 1024;

// The worst wait of an echo started while update_preferences runs with a name of `length`.
function worstEchoWait(page, length) {
  return page.evaluate(
    async (prefs, n) => {
      const shell = window.__KIVORO_SHELL__;
      const name = 'x'.repeat(n);
      let worst = 0;
      let done = false;
      const probe = (async () => {
        while (!done) {
          const t = performance.now();
          await shell.invoke('plugin:app|version', {});
          worst = Math.max(worst, performance.now() - t);
        }
      })();
      await new Promise((r) => setTimeout(r, 100));
      await shell.invoke('update_preferences', { ...prefs, userName: name });
      done = true;
      await probe;
      return worst;
    },
    PREFERENCES,
    length,
  );
}

const home = makeHome();
const app = await startApp(home);
try {
  const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
  if (!done.ok) throw new Error(`complete_onboarding: ${done.error}`);
  await worstEchoWait(app.page, 8);
  const small = [];
  const big = [];
  for (let i = 0; i < rounds; i++) {
    small.push(await worstEchoWait(app.page, 8));
    big.push(await worstEchoWait(app.page, BIG));
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const s = median(small);
  const b = median(big);
  console.log(`Worst echo wait during update_preferences, median of ${rounds} rounds (ms):`);
  console.log('  short name      20 MB name   20 MB / short');
  console.log(`  ${s.toFixed(1).padStart(10)} ${b.toFixed(1).padStart(15)}   ${(b / s).toFixed(1)}`);
} finally {
  await stopApp(app);
  removeHome(home);
}
