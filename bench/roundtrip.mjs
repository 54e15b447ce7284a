// Round trips through the real bridge, side by side with the store's growth ratios.
//
//   xvfb-run -a node bench/roundtrip.mjs [calls per command, default 400]
//
// Starts the real application (KIVORO_APP, else build-test/kivoro) with a fresh home, completes the
// onboarding and lets one remark through, so every later generate_proactive_event is quiet (the
// remark cool-down holds). Then it times, inside the page, calls of bootstrap_bexo, the quiet
// generate_proactive_event, the echo plugin:app|version and an unknown core command (the floor
// of the command dispatch, no store work), interleaved, and prints p50, the p10..p90 spread and
// the ratio of each p50 to the echo's.
//
// Afterwards it runs the store benchmark (KIVORO_STORE_BENCH, else build-test/bench/kivoro_store_bench;
// skipped when missing) and prints, per benchmark, the time on the large store (100,000
// messages, 5,000 memories) over the time on the small one (1,000 messages, 50 memories).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome, PREFERENCES, removeHome, shellInvoke, startApp, stopApp } from '../tests/e2e/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const calls = Number(process.argv[2] ?? 400);
const warmUp = 50;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (x) => x.toFixed(2).padStart(6);

// Times `count` rounds of the commands inside the page; the commands alternate within a round
// so that load on the machine falls on all of them alike. Fails on any error or on a remark.
async function timeRounds(page, commands, count) {
  return page.evaluate(
    async (cmds, n) => {
      const shell = window.__KIVORO_SHELL__;
      const times = cmds.map(() => []);
      for (let i = 0; i < n; i++) {
        for (let c = 0; c < cmds.length; c++) {
          const t0 = performance.now();
          let value = null;
          try {
            value = await shell.invoke(cmds[c].name, cmds[c].args);
          } catch (e) {
            if (!cmds[c].fails) throw e;
          }
          times[c].push(performance.now() - t0);
          if (cmds[c].quiet && value.event != null) throw new Error(`${cmds[c].name} spoke`);
        }
      }
      return times;
    },
    commands,
    count,
  );
}

async function roundTrips() {
  const home = makeHome();
  const app = await startApp(home);
  try {
    const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
    if (!done.ok) throw new Error(`complete_onboarding: ${done.error}`);
    const first = await shellInvoke(app.page, 'generate_proactive_event', {});
    if (!first.ok) throw new Error(`generate_proactive_event: ${first.error}`);
    const commands = [
      { label: 'echo plugin:app|version', name: 'plugin:app|version', args: {} },
      { label: 'bootstrap_bexo', name: 'bootstrap_bexo', args: {} },
      { label: 'quiet generate_proactive_event', name: 'generate_proactive_event', args: {}, quiet: true },
      // The core's floor: through the command dispatch and its reply hop, no store work.
      { label: '(unknown core command)', name: 'no_such_command', args: {}, fails: true },
    ];
    await timeRounds(app.page, commands, warmUp);
    const times = await timeRounds(app.page, commands, calls);
    const stats = times.map((t) => {
      const s = [...t].sort((a, b) => a - b);
      return { p10: quantile(s, 0.1), p50: quantile(s, 0.5), p90: quantile(s, 0.9) };
    });
    console.log(`Round trips through the bridge (${calls} calls each, ms):`);
    console.log('  command                            p50    p10 ..    p90   p50 / echo p50');
    commands.forEach((c, i) => {
      const { p10, p50, p90 } = stats[i];
      const ratio = i === 0 ? '' : `   ${(p50 / stats[0].p50).toFixed(2)}`;
      console.log(`  ${c.label.padEnd(31)} ${ms(p50)} ${ms(p10)} .. ${ms(p90)}${ratio}`);
    });
    commands.slice(1, 3).forEach((c, i) => {
      const over = stats[i + 1].p50 - stats[0].p50;
      console.log(`  ${c.label}: echo + ${over.toFixed(2)} ms`);
    });
  } finally {
    await stopApp(app);
    removeHome(home);
  }
}

function storeRatios() {
  const bench = process.env.KIVORO_STORE_BENCH ?? path.join(root, 'build-test', 'bench', 'kivoro_store_bench');
  if (!existsSync(bench)) {
    console.log(`\nStore benchmark not found at ${bench}; skipped.`);
    return;
  }
  const out = execFileSync(
    bench,
    ['--benchmark_format=json', '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'],
    { maxBuffer: 16 * 1024 * 1024 },
  );
  const medians = new Map();
  for (const b of JSON.parse(out.toString()).benchmarks) {
    if (b.aggregate_name !== 'median') continue;
    const [name, arg] = b.run_name.split('/');
    if (!medians.has(name)) medians.set(name, {});
    medians.get(name)[arg] = b.real_time;
  }
  console.log('\nStore benchmark, median of 5 (us): 1,000 messages / 50 memories against 100,000 / 5,000:');
  console.log('  benchmark                      small      large   large / small');
  for (const [name, t] of medians) {
    const small = t['1000'];
    const large = t['100000'];
    console.log(`  ${name.padEnd(26)} ${small.toFixed(1).padStart(9)} ${large.toFixed(1).padStart(10)}   ${(large / small).toFixed(2)}`);
  }
}

await roundTrips();
storeRatios();
