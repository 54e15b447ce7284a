// The real application under a page that floods it: a burst of store writes, an argument above
// the largest any call may carry, a 40 MB chat message. The window keeps drawing and answering.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { dataDir, GiveUp, makeHome, onboard, removeHome, settledWindow, sql, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// Runs `work` in the page while a small square of the page changes colour on every frame the
// page draws and tests/e2e/frame_watch.py watches that square in the window on the X server.
// Resolves {value, pageFrames, screenChanges, worstGap}: the frames the page drew, the changes
// that reached the X server, and the longest time (ms) the window showed no new frame.
async function whileDrawing(page, pid, work) {
  await page.evaluate(() => {
    const probe = document.createElement('div');
    probe.id = 'kivoro-frame-probe';
    probe.style.cssText = 'position:fixed;left:0;top:0;width:24px;height:24px;z-index:2147483647;pointer-events:none';
    document.body.append(probe);
    const f = { frames: 0, drawing: true };
    const draw = () => {
      f.frames += 1;
      probe.style.background = f.frames % 2 ? '#ff0000' : '#0000ff';
      if (f.drawing) requestAnimationFrame(draw);
    };
    window.__kivoroFrames = f;
    requestAnimationFrame(draw);
  });
  // The square's centre inside the window, which has no frame: the pet may move the window.
  const scale = await page.evaluate(() => window.devicePixelRatio || 1);
  const [window] = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { timeout: bound(5000) }).toString().trim().split('\n');
  const at = String(Math.round(12 * scale));
  const watch = spawn('python3', [path.join(here, 'frame_watch.py'), window, at, at], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  watch.stdout.on('data', (d) => (out += d));
  const ended = new Promise((resolve) => watch.on('exit', resolve));
  try {
    await waitFor('the frame watch', () => {
      if (watch.exitCode !== null) throw new GiveUp(`frame_watch.py exited with ${watch.exitCode}`);
      return out.startsWith('ready');
    });
    const value = await page.evaluate(work);
    watch.stdin.end();
    await ended;
    const seen = JSON.parse(out.trim().split('\n').at(-1));
    const pageFrames = await page.evaluate(() => {
      window.__kivoroFrames.drawing = false;
      document.getElementById('kivoro-frame-probe').remove();
      return window.__kivoroFrames.frames;
    });
    return { value, pageFrames, screenChanges: seen.changes, worstGap: seen.worst_gap_ms };
  } finally {
    if (watch.exitCode === null) watch.kill();
  }
}

describe('a page that floods the shell', { timeout: bound(300000) }, () => {
  let home;
  let app;
  let server;
  const asked = [];

  before(async () => {
    server = http.createServer((request, response) => {
      let size = 0;
      request.on('data', (chunk) => (size += chunk.length));
      request.on('end', () => {
        asked.push(size);
        response.setHeader('content-type', 'application/json');
        response.end(JSON.stringify({ output_text: JSON.stringify({ reply: 'That was a lot.', emotion: 'happy', remember: false }) }));
      });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = makeHome();
    app = await startApp(home, { env: { OPENAI_API_KEY: 'sk-e2e', OPENAI_BASE_URL: `http://127.0.0.1:${server.address().port}/v1` } });
    await onboard(app.page, { waitFor: '[data-testid="kivoro-pet"]' });
    await settledWindow(app.page);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (server) server.close();
    if (home) removeHome(home);
  });

  test('a burst of store writes is answered in order and the window keeps drawing', async (t) => {
    // 37,700 writes spread over 5 s, as a runaway page script made them.
    const run = await whileDrawing(app.page, app.child.pid, async () => {
      const shell = window.__KIVORO_SHELL__;
      const calls = [];
      const total = 37700;
      const start = performance.now();
      let n = 0;
      while (n < total) {
        const due = Math.min(total, Math.ceil(((performance.now() - start) / 5000) * total));
        for (; n < due; n += 1) calls.push(shell.invoke('update_mute_mode', { muted: n % 2 === 0 }));
        await new Promise((r) => setTimeout(r, 4));
      }
      const version = await shell.invoke('plugin:app|version', {});
      const answers = await Promise.all(calls.map((p) => p.then((v) => v.muted, (e) => `refused: ${e}`)));
      const outOfOrder = answers.findIndex((muted, i) => muted !== (i % 2 === 0));
      return { sent: n, outOfOrder, first: answers[outOfOrder], version };
    });
    assert.equal(run.value.outOfOrder, -1, `answer ${run.value.outOfOrder}: ${run.value.first}`);
    assert.ok(run.value.version);
    assert.ok(run.screenChanges > 0, `no frame reached the X server (${run.pageFrames} drawn by the page)`);
    t.diagnostic(`${run.value.sent} writes: ${run.screenChanges} frames shown, the longest gap ${run.worstGap} ms`);
    assert.ok(run.worstGap < bound(500), `no new frame in the window for ${run.worstGap} ms during ${run.value.sent} writes`);
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    assert.deepEqual(sql(db, 'SELECT muted FROM settings')[0], [run.value.sent % 2 === 0 ? 0 : 1]);
  });

  test('an argument above the bound is refused at once while other calls are answered', async (t) => {
    const run = await app.page.evaluate(async () => {
      const shell = window.__KIVORO_SHELL__;
      let answered = 0;
      let done = false;
      const probe = (async () => {
        while (!done) {
          await shell.invoke('bootstrap_bexo', {});
          answered += 1;
        }
      })();
      const args = { rawBackup: 'y'.repeat(70 * 1024 * 1024) };
      // What no refusal can save: the page writing the text once.
      let start = performance.now();
      JSON.stringify(args);
      const written = performance.now() - start;
      start = performance.now();
      const error = await shell.invoke('import_local_backup', args).then(() => 'accepted', (e) => String(e));
      const took = performance.now() - start;
      await new Promise((r) => setTimeout(r, 300));
      done = true;
      await probe;
      return { error, took, written, answered };
    });
    assert.match(run.error, /^invalid args `args` for command `import_local_backup`: the argument text is larger than \d+ bytes$/);
    t.diagnostic(`refused after ${run.took.toFixed(0)} ms; writing the text took ${run.written.toFixed(0)} ms`);
    assert.ok(run.took < 3 * run.written + bound(250), `refused after ${run.took.toFixed(0)} ms`);
    assert.ok(run.answered > 0, 'no other call was answered');
  });

  test('a 40 MB chat message is answered soon, stored cut, and the model gets the cut text', async (t) => {
    asked.length = 0;
    const run = await app.page.evaluate(async () => {
      const start = performance.now();
      const reply = await window.__KIVORO_SHELL__.invoke('send_chat_message', { message: `hello ${'w'.repeat(40 * 1024 * 1024)}` }).then(
        (v) => v.reply.content,
        (e) => `refused: ${e}`,
      );
      return { reply, took: performance.now() - start };
    });
    assert.equal(run.reply, 'That was a lot.');
    t.diagnostic(`answered after ${run.took.toFixed(0)} ms`);
    assert.ok(run.took < bound(5000), `answered after ${run.took.toFixed(0)} ms`);
    assert.equal(asked.length, 1);
    assert.ok(asked[0] < 500000, `the model was sent ${asked[0]} bytes`);
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    const [[length, tail]] = sql(db, "SELECT length(content), substr(content, -1) FROM messages WHERE role = 'user' ORDER BY id DESC LIMIT 1");
    assert.equal(length, 32000);
    assert.equal(tail, '…');
  });
});
