// The web engine's renderers of a running app, found by their process tree, killed as the
// out-of-memory killer would, and the pet's page found again once a new renderer draws it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { settledWindow, waitFor } from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';

// The processes of the machine, each {pid, ppid, args}.
function processes() {
  return execFileSync('ps', ['-e', '-ww', '-o', 'pid=,ppid=,args='], { timeout: bound(5000) })
    .toString().trim().split('\n')
    .map((line) => /^\s*(\d+)\s+(\d+)\s+(.*)$/.exec(line))
    .filter(Boolean)
    .map((m) => ({ pid: Number(m[1]), ppid: Number(m[2]), args: m[3] }));
}

// The web engine's zygote that forks the renderers: a child of the app (not the one for
// unsandboxed helpers). Its children keep its command line, so they are known by their parent.
function rendererZygote(app, procs) {
  const zygote = procs.find((p) => p.ppid === app.child.pid && /--type=zygote/.test(p.args) && !/--no-zygote-sandbox/.test(p.args));
  assert.ok(zygote, 'the renderers\' zygote');
  return zygote.pid;
}

export function renderers(app) {
  const procs = processes();
  const zygote = rendererZygote(app, procs);
  return procs.filter((p) => p.ppid === zygote).map((p) => p.pid);
}

// Kills every renderer of the app as the out-of-memory killer would; resolves their pids.
export async function killRenderers(app) {
  const pids = await waitFor('a renderer', () => {
    const found = renderers(app);
    return found.length > 0 ? found : null;
  }, 20000);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

function findPet(app) {
  return waitFor('the pet back with the shell bridge', async () => {
    for (const page of await app.browser.pages()) {
      if (!page.url().startsWith('kivoro://localhost/')) continue;
      const back = await page
        .evaluate((s) => typeof window.__KIVORO_SHELL__ === 'object' && document.querySelector(s) !== null, `${PET} svg`)
        .catch(() => false);
      if (back) return page;
    }
    return null;
  }, 40000, 250);
}

// Resolves once a new renderer draws the pet with the shell's bridge in the page; app.page is
// that page from then on.
export async function petBack(app, killed) {
  try {
    await waitFor('a new renderer', () => renderers(app).some((pid) => !killed.includes(pid)), 30000);
    app.page = await findPet(app);
  } catch (e) {
    e.message += `\n--- application log ---\n${app.log().split('\n').slice(-40).join('\n')}`;
    throw e;
  }
  app.page.setDefaultTimeout(bound(30000));
  await settledWindow(app.page);
  return app.page;
}
