// The real application: a chat message that asks to open a web address reaches the system's
// opener (a fake xdg-open first on PATH that writes down its arguments) and the pet answers
// with the executor's line.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeHome, onboard, removeHome, shellInvoke, startApp, stopApp, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

describe('computer control through chat', { timeout: bound(120000) }, () => {
  let home;
  let app;
  let bin;
  let argvFile;

  before(async () => {
    bin = mkdtempSync(path.join(os.tmpdir(), 'kivoro-e2e-bin-'));
    argvFile = path.join(bin, 'xdg-open.argv');
    // Each argument ends with a NUL; the file appears whole (written aside, then renamed).
    const script = path.join(bin, 'xdg-open');
    writeFileSync(
      script,
      `#!/bin/sh\nprintf '%s\\0' "$@" > '${argvFile}.part' && mv '${argvFile}.part' '${argvFile}'\n`,
    );
    chmodSync(script, 0o755);
    home = makeHome();
    app = await startApp(home, { env: { PATH: `${bin}:${process.env.PATH}` } });
    await onboard(app.page, { reload: false });
  });

  after(async () => {
    if (app) await stopApp(app);
    if (home) removeHome(home);
    if (bin) rmSync(bin, { recursive: true, force: true });
  });

  test('"buka <address>" opens exactly that address and the pet says so', async () => {
    const url = 'https://example.org/kivoro';
    const sent = await shellInvoke(app.page, 'send_chat_message', { message: `buka ${url}` });
    assert.ok(sent.ok, sent.error);
    assert.equal(sent.value.reply.role, 'assistant');
    assert.equal(sent.value.reply.content, `Done, I opened ${url} in your browser.`);
    // The opener is started detached and not waited for.
    const argv = await waitFor('the fake xdg-open to run', () =>
      existsSync(argvFile) ? readFileSync(argvFile, 'utf8') : null,
    );
    assert.deepEqual(argv.split('\0').slice(0, -1), [url]);
  });
});
