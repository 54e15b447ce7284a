// The real application on a store it cannot use: it tells the person in a message box, leaves
// the file as it is and ends with status 1.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { dataDir, makeHome, removeHome, runAppToEnd, sleep, sql, startApp, stopApp, waitFor, xdotool } from './harness.mjs';

function windowsNamed(name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', name], { timeout: 5000 }).toString().trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

describe('a store that cannot be used', { timeout: 180000 }, () => {
  test('is named in a message box before the app ends with status 1', async () => {
    const home = makeHome();
    try {
      mkdirSync(dataDir(home), { recursive: true });
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      const garbage = 'this is not a database, just text that is long enough to be read as a header';
      writeFileSync(store, garbage);
      const ended = runAppToEnd(home, { env: { KIVORO_NO_ERROR_DIALOG: '' }, timeoutMs: 60000 });
      const box = await waitFor('the message box', () => windowsNamed('Kivoro').at(-1), 30000, 250);
      // No window manager on the test display: focus the box ourselves, then press Return.
      await sleep(500);
      xdotool('windowfocus', '--sync', box);
      xdotool('key', 'Return');
      const { code, output } = await ended;
      assert.equal(code, 1, output);
      assert.match(output, /Failed to setup app: error encountered during setup hook: file is not a database/);
      assert.equal(readFileSync(store, 'utf8'), garbage);
    } finally {
      removeHome(home);
    }
  });

  test('with one damaged page is not written to', async () => {
    const home = makeHome();
    try {
      const first = await startApp(home);
      await stopApp(first);
      const store = path.join(dataDir(home), 'poddo.sqlite3');
      sql(store, 'CREATE TABLE filler(b BLOB)');
      for (let i = 0; i < 4; i += 1) sql(store, 'INSERT INTO filler SELECT randomblob(3000) FROM (SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4)');
      const bytes = readFileSync(store);
      const pageSize = bytes.readUInt16BE(16);
      const pages = bytes.length / pageSize;
      // Scramble the last page but one (a page of the filler table).
      bytes.fill(0x5a, (pages - 2) * pageSize, (pages - 1) * pageSize);
      writeFileSync(store, bytes);
      const { code, output } = await runAppToEnd(home, { timeoutMs: 60000 });
      assert.equal(code, 1, output);
      assert.match(output, /Failed to setup app: error encountered during setup hook: database disk image is malformed/);
      assert.ok(readFileSync(store).equals(bytes), 'the store was not written');
      await sleep(0);
    } finally {
      removeHome(home);
    }
  });
});
