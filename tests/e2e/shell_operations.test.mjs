// The shell operations of the permission set in the real application: one call per group
// through the page's shell interface, a menu item chosen from the keyboard reaching the page,
// and every granted operation called once with arguments no caller sends.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { dataDir, makeHome, removeHome, shellInvoke, sleep, startApp, stopApp, waitFor, xdotool } from './harness.mjs';
import { bound } from './bounds.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const MENU_EVENT = 'kivoro://menu-event';

// Calls that end the app, change the machine, wait for the user or the network, or move the
// window about.
const NOT_CALLED = new Set([
  'process:exit',
  'process:restart',
  'autostart:enable',
  'autostart:disable',
  'dialog:open',
  'dialog:save',
  'dialog:message',
  'updater:check',
  'updater:download',
  'updater:download_and_install',
  'updater:install',
  'window:start_dragging',
  'window:internal_toggle_maximize',
  'webview:internal_toggle_devtools',
  'menu:popup',
]);

async function ok(page, name, args) {
  const answer = await shellInvoke(page, name, args);
  assert.ok(answer.ok, `${name} ${JSON.stringify(args)}: ${answer.error}`);
  return answer.value;
}

describe('shell operations in the real window', { timeout: bound(240000) }, () => {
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

  test('one call per group answers with the shape its caller expects', async () => {
    const { page } = app;
    assert.equal(await ok(page, 'plugin:path|resolve_directory', { directory: 14 }), dataDir(home));
    assert.equal(await ok(page, 'plugin:path|join', { paths: ['a', '../b', 'c.txt'] }), 'b/c.txt');

    assert.equal(await ok(page, 'plugin:window|is_visible', { label: 'main' }), true);
    assert.equal(await ok(page, 'plugin:window|is_decorated'), false);
    assert.equal(await ok(page, 'plugin:window|is_minimized'), false);
    assert.deepEqual(await ok(page, 'plugin:window|get_all_windows'), ['main']);
    assert.ok(['light', 'dark'].includes(await ok(page, 'plugin:window|theme')));
    const inner = await ok(page, 'plugin:window|inner_size');
    assert.deepEqual(inner, await ok(page, 'plugin:window|outer_size'), 'a frameless window');
    const monitors = await ok(page, 'plugin:window|available_monitors');
    assert.equal(monitors.length, 1);
    assert.deepEqual(monitors[0].size, { width: 1280, height: 800 });

    assert.deepEqual(await ok(page, 'plugin:webview|webview_size'), inner);
    assert.deepEqual(await ok(page, 'plugin:webview|get_all_webviews'), [{ windowLabel: 'main', label: 'main' }]);

    const image = await ok(page, 'plugin:image|new', { rgba: [255, 0, 0, 255], width: 1, height: 1 });
    assert.deepEqual(await ok(page, 'plugin:image|size', { rid: image }), { width: 1, height: 1 });
    const forbidden = await shellInvoke(page, 'plugin:image|from_path', { path: '/etc/hostname' });
    assert.match(forbidden.error, /^forbidden path: \/etc\/hostname/);

    const [tray, trayId] = await ok(page, 'plugin:tray|new', { options: { id: 'pet', icon: image, tooltip: 'Kivoro' } });
    assert.equal(trayId, 'pet');
    assert.equal(await ok(page, 'plugin:tray|get_by_id', { id: 'pet' }), tray);
    await ok(page, 'plugin:tray|remove_by_id', { id: 'pet' });
    await ok(page, 'plugin:resources|close', { rid: image });
    const closed = await shellInvoke(page, 'plugin:image|size', { rid: image });
    assert.match(closed.error, /is not open/);

    assert.equal(await ok(page, 'plugin:app|bundle_type'), null);
    const received = await page.evaluate(
      () =>
        new Promise((resolve) => {
          window.__KIVORO_SHELL__
            .listen('ping-main', (e) => resolve(e.payload))
            .then(() => window.__KIVORO_SHELL__.invoke('plugin:event|emit_to', { target: 'main', event: 'ping-main', payload: { n: 1 } }));
        }),
    );
    assert.deepEqual(received, { n: 1 });
  });

  test('an item chosen in a popup menu reaches the page', async () => {
    const { page } = app;
    await page.evaluate((name) => {
      window.__menuChosen = [];
      return window.__KIVORO_SHELL__.listen(name, (e) => window.__menuChosen.push(e.payload));
    }, MENU_EVENT);
    const [menu] = await ok(page, 'plugin:menu|new', {
      kind: 'Menu',
      options: { items: [{ id: 'feed', text: 'Feed' }, { id: 'rest', text: 'Rest' }] },
    });
    const windows = () => execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(app.child.pid)]).toString().trim().split('\n');
    const before = windows().length;
    await ok(page, 'plugin:menu|popup', { rid: menu, kind: 'Menu', at: { Logical: { x: 20, y: 20 } } });
    await waitFor('the menu on screen', () => windows().length > before);
    xdotool('key', 'Down');
    await sleep(100);
    xdotool('key', 'Down');
    await sleep(100);
    xdotool('key', 'Return');
    const chosen = await waitFor('the menu event', async () => {
      const list = await page.evaluate(() => window.__menuChosen);
      return list.length > 0 ? list : null;
    }, 10000);
    assert.deepEqual(chosen, [{ id: 'rest' }]);
    await ok(page, 'plugin:resources|close', { rid: menu });
  });

  test('every granted operation answers garbage without "not available" and the app lives', async () => {
    const { page } = app;
    const granted = JSON.parse(readFileSync(path.join(root, 'bundle', 'permissions.json'), 'utf8')).permissions;
    const garbage = [{}, { rid: 4294967295, kind: 7, items: 'x', path: [1], paths: 'x', options: 5, icon: {}, at: 'x', position: -1, directory: 1.5, target: [], x: null }];
    const failures = [];
    for (const name of granted) {
      if (NOT_CALLED.has(name)) continue;
      const [group, operation] = name.split(':');
      for (const args of garbage) {
        const answer = await shellInvoke(page, `plugin:${group}|${operation}`, args);
        if (!answer.ok && /not available/.test(answer.error)) failures.push(`${name}: ${answer.error}`);
      }
    }
    assert.deepEqual(failures, []);
    // The developer tools open beside the window and close again.
    const devtoolsShown = () => {
      try {
        xdotool('search', '--onlyvisible', '--name', 'Kivoro developer tools');
        return true;
      } catch {
        return false;
      }
    };
    await ok(page, 'plugin:webview|internal_toggle_devtools');
    await waitFor('the developer tools', async () => devtoolsShown() || null, 15000, 250);
    await ok(page, 'plugin:webview|internal_toggle_devtools');
    await waitFor('the developer tools to close', async () => !devtoolsShown() || null, 15000, 250);
    assert.equal(app.child.exitCode, null);
    assert.ok((await shellInvoke(page, 'bootstrap_bexo')).ok);
    assert.equal(await ok(page, 'plugin:window|is_visible'), true);
  });
});
