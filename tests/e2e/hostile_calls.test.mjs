// The real application against calls no honest page makes: extreme window geometry, argument
// texts that are not one object, and very large arguments. The app must keep answering.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, onboard, PREFERENCES, removeHome, settledWindow, shellInvoke, sleep, sql, startApp, stopApp, windowRect, windowTakesMouse } from './harness.mjs';
import { bound } from './bounds.mjs';

// The test display is one 1280 x 800 screen.
const SCREEN = { width: 1280, height: 800 };
const KEPT_VISIBLE = 32;

describe('calls no honest page makes', { timeout: bound(240000) }, () => {
  let home;
  let app;

  before(async () => {
    home = makeHome();
    app = await startApp(home);
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
  });

  test('rectangles kept from pass-through are refused unless they are a few sane ones', async () => {
    const { page } = app;
    const win = await settledWindow(page);
    const centre = { x: win.x + Math.round(win.width / 2), y: win.y + Math.round(win.height / 2) };
    const rect = { x: 0, y: 0, width: 10, height: 10 };
    const refused = [
      Array.from({ length: 9 }, () => rect),
      [{ ...rect, width: 0 }],
      [{ ...rect, x: 40000 }],
      [{ ...rect, height: -5 }],
      [{ ...rect, y: 1.5 }],
      [{ x: 0, y: 0, width: 10 }],
      ['0 0 10 10'],
      { x: 0 },
    ];
    for (const keep of refused) {
      const answer = await shellInvoke(page, 'plugin:window|set_ignore_cursor_events', { ignore: true, keep });
      assert.equal(answer.ok, false, JSON.stringify(keep));
      assert.match(answer.error, /keep must be a list of at most 8 rectangles/);
      assert.ok(windowTakesMouse(app.child.pid, centre), `a refusal changed the input region: ${JSON.stringify(keep)}`);
    }
    const kept = await shellInvoke(page, 'plugin:window|set_ignore_cursor_events', { ignore: true, keep: [rect] });
    assert.ok(kept.ok, kept.error);
    assert.equal(windowTakesMouse(app.child.pid, centre), false);
    assert.ok(windowTakesMouse(app.child.pid, { x: win.x + 5, y: win.y + 5 }));
    assert.ok((await shellInvoke(page, 'plugin:window|set_ignore_cursor_events', { ignore: false })).ok);
    assert.ok(windowTakesMouse(app.child.pid, centre));
  });

  test('extreme sizes and positions are kept within the screen', async () => {
    const { page } = app;
    const calls = [
      ['plugin:window|set_min_size', { width: 100000, height: 100000 }],
      ['plugin:window|set_size', { width: 30000, height: 30000 }],
      ['plugin:window|set_size', { width: 4294967295, height: 4294967295 }],
      ['plugin:window|set_min_size', { width: 0, height: 0 }],
      ['plugin:window|set_size', { width: 0, height: 0 }],
      ['plugin:window|set_size', { width: 240, height: 240 }],
      ['plugin:window|set_position', { x: 2147483647, y: 2147483647 }],
      ['plugin:window|set_position', { x: -2147483648, y: -2147483648 }],
      ['plugin:window|set_position', { x: 2147483647, y: -2147483648 }],
    ];
    for (const [name, args] of calls) {
      const answer = await shellInvoke(page, name, args);
      assert.ok(answer.ok, `${name} ${JSON.stringify(args)}: ${answer.error}`);
      const r = await settledWindow(page);
      const where = `${name} ${JSON.stringify(args)} -> ${JSON.stringify(r)}`;
      assert.ok(r.width >= 1 && r.width <= SCREEN.width, where);
      assert.ok(r.height >= 1 && r.height <= SCREEN.height, where);
      const seenX = Math.min(KEPT_VISIBLE, r.width);
      const seenY = Math.min(KEPT_VISIBLE, r.height);
      assert.ok(r.x + r.width >= seenX && r.x <= SCREEN.width - seenX, where);
      assert.ok(r.y + r.height >= seenY && r.y <= SCREEN.height - seenY, where);
    }
    // The renderer took a full-screen framebuffer at worst and the app still answers.
    await shellInvoke(page, 'plugin:window|set_min_size', { width: 200, height: 206 });
    await shellInvoke(page, 'plugin:window|set_position', { x: 80, y: 80 });
    await sleep(3000);
    assert.equal(app.child.exitCode, null);
    assert.equal(app.child.signalCode, null);
    assert.ok((await shellInvoke(page, 'bootstrap_bexo')).ok);
  });

  test('argument text that is not one object is refused and changes nothing', async () => {
    const { page } = app;
    await onboard(page, { reload: false });
    for (const args of ['this is not json', [], 7]) {
      const answer = await shellInvoke(page, 'reset_local_account', args);
      assert.equal(answer.ok, false);
      assert.match(answer.error, /^invalid args `args` for command `reset_local_account`: invalid type: /);
    }
    const boot = await shellInvoke(page, 'bootstrap_bexo');
    assert.equal(boot.value.onboarding_needed, false, 'the account is still there');
  });

  test('large arguments do not hold up the window, and too large ones are refused', async () => {
    const { page } = app;
    // While a 20 MB argument is read, cheap calls keep being answered (how long they wait is
    // measured in bench/large_args.mjs).
    const result = await page.evaluate(async (prefs) => {
      const shell = window.__KIVORO_SHELL__;
      const big = 'x'.repeat(20 * 1024 * 1024);
      let answered = 0;
      let failed = null;
      let done = false;
      const probe = (async () => {
        while (!done) {
          await shell.invoke('plugin:app|version', {}).then(
            () => answered++,
            (e) => (failed = String(e)),
          );
        }
      })();
      await new Promise((r) => setTimeout(r, 100));
      const saved = await shell.invoke('update_preferences', { ...prefs, userName: big }).then(
        (v) => ({ ok: true, length: v.user_name.length }),
        (e) => ({ ok: false, error: String(e) }),
      );
      done = true;
      await probe;
      const huge = await shell.invoke('import_local_backup', { rawBackup: 'y'.repeat(70 * 1024 * 1024) }).then(
        () => 'accepted',
        (e) => String(e),
      );
      return { saved, answered, failed, huge };
    }, PREFERENCES);
    assert.ok(result.saved.ok, result.saved.error);
    assert.ok(result.saved.length < 1000, 'the name is cut to its field');
    assert.equal(result.failed, null);
    assert.ok(result.answered > 0, 'cheap calls were answered');
    assert.match(result.huge, /^invalid args `args` for command `import_local_backup`: the argument text is larger than \d+ bytes$/);
    assert.ok((await shellInvoke(page, 'bootstrap_bexo')).ok);
  });

  test('backups are made, loaded and refused off the window thread', async () => {
    const { page } = app;
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    // Some 12 MB of chat, so that export and import have work to do, and a window position off
    // every screen for the import to bring back onto the screen.
    sql(
      db,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) " +
        "INSERT INTO messages (role, content, emotion, created_at) SELECT CASE i % 2 WHEN 0 THEN 'user' ELSE 'assistant' END, " +
        "printf('%.3000c', 'x') || i, 'idle', '2026-01-01T00:00:00+00:00' FROM n",
    );
    sql(db, 'UPDATE settings SET position_x = -50000, position_y = -50000 WHERE id = 1');
    const result = await page.evaluate(async () => {
      const shell = window.__KIVORO_SHELL__;
      let frames = 0;
      let drawing = true;
      const draw = () => {
        frames += 1;
        if (drawing) requestAnimationFrame(draw);
      };
      requestAnimationFrame(draw);
      const settle = (p) => p.then((value) => ({ ok: true, value }), (e) => ({ ok: false, error: String(e) }));

      // A snapshot asked for right after the export waits for it: the store's commands keep the
      // page's order, off the window's thread.
      const order = [];
      const exporting = settle(shell.invoke('export_local_backup', {})).then((r) => (order.push('export'), r));
      const boot = settle(shell.invoke('bootstrap_bexo', {})).then((r) => (order.push('bootstrap'), r));
      const [exported, booted] = await Promise.all([exporting, boot]);

      // While an import is on its way frames are drawn; a snapshot asked for meanwhile is answered
      // after it, with what it restored.
      const alongside = async (args) => {
        let done = false;
        let answered = 0;
        const start = frames;
        let end = start;
        const importing = settle(shell.invoke('import_local_backup', args)).then((r) => ((done = true), (end = frames), r));
        const probe = await settle(shell.invoke('bootstrap_bexo', {}));
        if (probe.ok && !done) answered += 1;
        const answer = await importing;
        return {
          ok: answer.ok,
          error: answer.error,
          messages: answer.value?.recent_messages?.length,
          probed: probe.value?.recent_messages?.length,
          answered,
          frames: end - start,
        };
      };
      const restored = await alongside({ rawBackup: exported.value });
      const refused = await alongside({ rawBackup: '*'.repeat(40 * 1024 * 1024) });
      drawing = false;
      return {
        order,
        exported: exported.ok ? exported.value.slice(0, 15) : exported.error,
        booted: booted.ok,
        restored,
        refused,
      };
    });
    assert.equal(result.exported, 'KIVORO_BACKUP::');
    assert.ok(result.booted);
    assert.deepEqual(result.order, ['export', 'bootstrap'], 'the snapshot ran ahead of the export asked for before it');
    assert.ok(result.restored.ok, result.restored.error);
    assert.equal(result.restored.messages, 24);
    assert.equal(result.restored.answered, 0, 'a snapshot was answered ahead of the import asked for before it');
    assert.equal(result.restored.probed, 24, 'the snapshot after the import does not show what it restored');
    assert.ok(result.restored.frames > 0, 'frames were drawn during the import');
    assert.equal(result.refused.ok, false);
    assert.equal(result.refused.error, 'backup payload is too large');
    assert.equal(result.refused.answered, 0, 'a snapshot was answered ahead of the refused import asked for before it');
    assert.ok(result.refused.frames > 0, 'frames were drawn during the refused import');
    // The import placed the window from its worker: wholly on the screen.
    const win = await settledWindow(page);
    assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.width <= SCREEN.width && win.y + win.height <= SCREEN.height, JSON.stringify(win));

    const reset = await shellInvoke(page, 'reset_local_account');
    assert.ok(reset.ok, reset.error);
    assert.equal(reset.value.onboarding_needed, true);
  });
});
