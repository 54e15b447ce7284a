// One running copy per data folder, tried with real processes: a second start shows the first
// one's window and ends with status 0; a lock left by a killed process does not block a start;
// a running copy that does not answer is told as such.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { dataDir, makeHome, removeHome, runAppToEnd, shellInvoke, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

describe('a second start on the same data folder', { timeout: bound(180000) }, () => {
  test('raises the running window and ends with status 0', async () => {
    const home = makeHome();
    let first;
    try {
      first = await startApp(home);
      const second = await runAppToEnd(home, { timeoutMs: 30000 });
      assert.equal(second.signal, null, second.output);
      assert.equal(second.code, 0, second.output);
      assert.match(second.output, /is already running for .*; its window was raised/);
      await waitFor('the raise request', () => /a second start asked to show the window/.test(first.log()), 5000);
      assert.equal(first.child.exitCode, null);
      assert.ok((await shellInvoke(first.page, 'bootstrap_bexo')).ok, 'the first copy still answers');
    } finally {
      if (first) await stopApp(first);
      removeHome(home);
    }
  });

  test('is not blocked by the lock of a killed process', async () => {
    const home = makeHome();
    let app;
    try {
      const killed = await startApp(home);
      killed.child.kill('SIGKILL');
      await killed.exited;
      try {
        killed.browser.disconnect();
      } catch {}
      assert.ok(existsSync(path.join(dataDir(home), 'kivoro.lock')), 'the killed process left its lock');
      app = await startApp(home);
      assert.ok((await shellInvoke(app.page, 'bootstrap_bexo')).ok);
      // ...and that start holds the folder in turn.
      const third = await runAppToEnd(home, { timeoutMs: 30000 });
      assert.equal(third.code, 0, third.output);
      assert.match(third.output, /is already running/);
    } finally {
      if (app) await stopApp(app);
      removeHome(home);
    }
  });

  test('that finds the running copy frozen says so and ends with a non-zero status', async () => {
    const home = makeHome();
    let first;
    try {
      first = await startApp(home);
      first.child.kill('SIGSTOP');
      const second = await runAppToEnd(home, { timeoutMs: 60000 });
      assert.equal(second.signal, null, second.output);
      assert.notEqual(second.code, 0, second.output);
      assert.match(second.output, /is already running for .* but does not answer/);
      assert.doesNotMatch(second.output, /its window was raised/);
    } finally {
      if (first) {
        first.child.kill('SIGCONT');
        await stopApp(first);
      }
      removeHome(home);
    }
  });
});
