// A day of the real application, compressed only in that nothing else runs: its own timers as
// they are, a quick chat through the page every minute against a loopback language model that
// answers at once (now and then one that asks for a dance, so the pet performs), the pet fed
// and let rest when its meters run low (a chat the pet answers itself is counted with its reason), and the
// companion panel opened and closed every quarter of an hour. Every 30 s it samples the PSS, the
// private memory (USS) and the CPU of each process (the app and each web engine helper), and every
// 15 minutes and at the end it prints, per process, the memory growth in MiB per hour after the
// first 10 minutes, the lowest and highest USS and the CPU of each half hour. The debugger is attached only for the moment of each
// action. It runs on a desktop (the window manager and compositor of the desktop tests), the
// person's keyboard in another window between the actions. While other programs run on the machine, shared pages lose or gain sharers and PSS
// moves with them: USS is the growth measure.
//
//   xvfb-run -a node bench/idle_soak.mjs [minutes] [samples.jsonl]
import { appendFileSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { makeHome, onboard, removeHome, shellInvoke, sleep, startApp, startDesktop, stopApp } from '../tests/e2e/harness.mjs';
import { descendants, TICKS_PER_SECOND } from './process_tree.mjs';
import { startWorkWindow } from './work_window.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(here, '..', 'ui', 'package.json'))('puppeteer-core');

const minutes = Number(process.argv[2] ?? 10);
const samplesFile = process.argv[3] ?? null;
const sampleEveryMs = 30000;
const chatEveryMs = 60000;
const panelEvery = 15; // chats
const danceEvery = 10; // chats
const reportEveryMs = 15 * 60000;
const warmUpMs = 10 * 60000;

// The language model: /v1/responses answers at once, naming the message it answers.
async function startFakeModel() {
  const model = { asked: 0 };
  model.server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      model.asked += 1;
      const asked = [...body.matchAll(/chat \d+/g)].at(-1)?.[0] ?? 'a message';
      const reply = JSON.stringify({ reply: `Reply to ${asked}.`, emotion: 'happy', remember: false });
      response.setHeader('content-type', 'application/json');
      response.end(JSON.stringify({ output_text: reply }));
    });
  });
  await new Promise((resolve) => model.server.listen(0, '127.0.0.1', resolve));
  model.base = `http://127.0.0.1:${model.server.address().port}/v1`;
  return model;
}

function typeOf(pid) {
  try {
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    const type = args.find((a) => a.startsWith('--type='))?.slice(7) ?? path.basename(args[0]);
    const sub = args.find((a) => a.startsWith('--utility-sub-type='))?.slice(19).split('.')[0];
    return sub ? `${type}:${sub}` : type;
  } catch {
    return 'gone';
  }
}

// What a process of the tree is: "app", or the web engine helper's --type (and sub-type). A
// renderer forked from the zygote keeps the zygote's command line: a zygote below a zygote is a
// renderer.
function roleOf(pid, ppid, root) {
  if (pid === root) return 'app';
  const type = typeOf(pid);
  return type === 'zygote' && ppid !== root && typeOf(ppid) === 'zygote' ? 'renderer' : type;
}

// {pid: {role, pss, uss, ticks}} of every process of the tree (KiB, clock ticks).
function sampleTree(root) {
  const out = {};
  for (const pid of descendants(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out[pid] = {
        role: roleOf(pid, Number(fields[1]), root),
        pss: kib('Pss'),
        uss: kib('Private_Clean') + kib('Private_Dirty'),
        ticks: Number(fields[11]) + Number(fields[12]),
      };
    } catch {}
  }
  return out;
}

function slope(points) {
  if (points.length < 2) return NaN;
  const mx = points.reduce((a, p) => a + p.x, 0) / points.length;
  const my = points.reduce((a, p) => a + p.y, 0) / points.length;
  const den = points.reduce((a, p) => a + (p.x - mx) ** 2, 0);
  return den ? points.reduce((a, p) => a + (p.x - mx) * (p.y - my), 0) / den : NaN;
}

const mib = (kib) => (kib / 1024).toFixed(1);

// The table so far: per process, memory after the warm-up (first, last, least-squares MiB per
// hour) and the mean CPU of each half hour.
function report(samples, events) {
  if (samples.length < 2) return;
  const t0 = samples[0].t;
  const keys = new Map();
  for (const s of samples) for (const [pid, p] of Object.entries(s.procs)) keys.set(`${p.role} ${pid}`, { pid, role: p.role });
  const hours = (samples.at(-1).t - t0) / 3600000;
  const counts = (o) => Object.entries(o).map(([k, v]) => `${v} ${k}`).join(', ') || 'none';
  console.log(`\n=== after ${(hours * 60).toFixed(0)} min (${events.chats} chats, ${events.answered} answered by the model, answered by the pet itself: ${counts(events.local)}; cared: ${counts(events.care)}; ${events.dances} dances, ${events.panels} panel opens, ${events.failures} failed actions)`);
  console.log('| process | PSS at 10 min → now (MiB) | PSS MiB/h | USS at 10 min → now (MiB) | USS MiB/h | USS low–high by half hour (MiB) | CPU % by half hour |');
  console.log('|---|---|---|---|---|---|---|');
  const rows = [...keys.entries()].sort(([a], [b]) => a.localeCompare(b));
  const total = { role: 'all', pid: null };
  for (const [name, { pid }] of [...rows, ['all', total]]) {
    const pick = (s) => (pid === null ? Object.values(s.procs).reduce((a, p) => ({ pss: a.pss + p.pss, uss: a.uss + p.uss }), { pss: 0, uss: 0 }) : s.procs[pid]);
    const late = samples.filter((s) => s.t - t0 >= warmUpMs && pick(s));
    const mem = (key) => {
      if (late.length < 2) return ['–', '–'];
      const per = slope(late.map((s) => ({ x: (s.t - t0) / 3600000, y: pick(s)[key] / 1024 })));
      return [`${mib(pick(late[0])[key])} → ${mib(pick(late.at(-1))[key])}`, per.toFixed(2)];
    };
    // CPU of each half hour: ticks used between the first and last sample of the window.
    const cpu = [];
    for (let w = 0; w * 1800000 < samples.at(-1).t - t0; w += 1) {
      const inWindow = samples.filter((s) => s.t - t0 >= w * 1800000 && s.t - t0 <= (w + 1) * 1800000);
      const ticksOf = (s) => (pid === null ? Object.values(s.procs).reduce((a, p) => a + p.ticks, 0) : s.procs[pid]?.ticks);
      const a = inWindow.find((s) => ticksOf(s) !== undefined);
      const b = inWindow.findLast((s) => ticksOf(s) !== undefined);
      if (!a || a === b) continue;
      cpu.push(((100 * (ticksOf(b) - ticksOf(a))) / TICKS_PER_SECOND / ((b.t - a.t) / 1000)).toFixed(1));
    }
    // The pet at rest lets go of its drawing's memory and takes it again when it wakes, so
    // USS swings between two levels: the lowest and highest of each half hour show both.
    const swings = [];
    for (let w = 0; w * 1800000 < samples.at(-1).t - t0; w += 1) {
      const values = samples.filter((s) => s.t - t0 >= w * 1800000 && s.t - t0 < (w + 1) * 1800000 && pick(s)).map((s) => pick(s).uss);
      if (values.length) swings.push(`${mib(Math.min(...values))}–${mib(Math.max(...values))}`);
    }
    const [pssRange, pssRate] = mem('pss');
    const [ussRange, ussRate] = mem('uss');
    console.log(`| ${name} | ${pssRange} | ${pssRate} | ${ussRange} | ${ussRate} | ${swings.join(', ')} | ${cpu.join(', ')} |`);
  }
  if (events.heaps.length > 1) {
    const late = events.heaps.filter((h) => h.t - t0 >= warmUpMs);
    const per = slope(late.map((h) => ({ x: (h.t - t0) / 3600000, y: h.used / 1048576 })));
    // Garbage is collected as the pet comes to rest, at most every ten minutes: the lowest of
    // each half hour is the live heap, the highest what was made since.
    const halves = [];
    for (let w = 0; w * 1800000 < events.heaps.at(-1).t - t0; w += 1) {
      const used = events.heaps.filter((h) => h.t - t0 >= w * 1800000 && h.t - t0 < (w + 1) * 1800000).map((h) => h.used / 1048576);
      if (used.length) halves.push(`${Math.min(...used).toFixed(1)}–${Math.max(...used).toFixed(1)}`);
    }
    console.log(`page JS heap used: ${(events.heaps[0].used / 1048576).toFixed(1)} → ${(events.heaps.at(-1).used / 1048576).toFixed(1)} MiB (${Number.isNaN(per) ? '–' : per.toFixed(2)} MiB/h after 10 min; lowest–highest by half hour ${halves.join(', ')})`);
  }
}

// Attaches the debugger for one action on the page, then detaches it again. It talks to the page
// over a bare protocol session in the page's own world: a debugger's page object makes a world of
// its own in the page at every attach, which stays until the page is loaded again and so grows
// the heap by a context per action.
async function withPage(port, action) {
  const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
  try {
    const target = browser.targets().find((t) => t.type() === 'page' && t.url().startsWith('kivoro://localhost/'));
    if (!target) throw new Error('no kivoro page');
    const cdp = await target.createCDPSession();
    try {
      return await action(barePage(cdp));
    } finally {
      await cdp.detach().catch(() => {});
    }
  } finally {
    browser.disconnect();
  }
}

// What the soak does with a page, over a protocol session: evaluate, wait for a selector, click.
function barePage(cdp, timeoutMs = 60000) {
  const page = {
    cdp,
    async evaluate(fn, ...args) {
      const expression = `(${fn})(...${JSON.stringify(args)})`;
      const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
      return result.value;
    },
    async waitForSelector(selector, { hidden = false } = {}) {
      for (const end = Date.now() + timeoutMs; ; await sleep(100)) {
        if ((await page.evaluate((sel) => document.querySelector(sel) !== null, selector)) !== hidden) return;
        if (Date.now() > end) throw new Error(`waiting for ${selector}${hidden ? ' to go' : ''} timed out`);
      }
    },
    async click(selector, { clickCount = 1 } = {}) {
      await page.waitForSelector(selector);
      const { x, y } = await page.evaluate((sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }, selector);
      const mouse = (type, count) => cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: count });
      await cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
      for (let n = 1; n <= clickCount; n += 1) {
        await mouse('mousePressed', n);
        await mouse('mouseReleased', n);
      }
    },
  };
  return page;
}

// Types a message into the compact window's quick-chat field and submits it as Enter does.
async function quickChat(page, text) {
  await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])');
  await page.evaluate((t) => {
    const form = document.querySelector('[data-testid="kivoro-quick-chat"]');
    const input = form.querySelector('input');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, t);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    form.requestSubmit();
  }, text);
  await sleep(500);
  await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])');
}

async function openAndClosePanel(page) {
  await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
  await page.waitForSelector('[data-testid="kivoro-panel"]');
  await sleep(20000);
  await page.click('[data-testid="kivoro-panel-close"]');
  await page.waitForSelector('[data-testid="kivoro-panel"]', { hidden: true });
}

async function profileOf(page) {
  const boot = await shellInvoke(page, 'bootstrap_bexo');
  if (!boot.ok) throw new Error(boot.error);
  return boot.value.profile;
}

// Why the pet answered a chat itself, without the model: busy, too tired or too hungry (the
// core's thresholds), or else (an open challenge).
function localReason(pet) {
  if (pet.activity_state !== 'idle') return `busy ${pet.activity_state}`;
  if (pet.energy <= 6) return 'tired';
  if (pet.hunger <= 3) return 'hungry';
  return 'other';
}

// The person looks after the pet as its meters run low: feeds it, lets it rest.
async function care(page, events) {
  const pet = await profileOf(page);
  if (pet.activity_state !== 'idle') return;
  const action = pet.hunger < 40 ? 'feed' : pet.energy < 40 ? 'rest' : null;
  if (!action) return;
  const done = await shellInvoke(page, 'perform_pet_action', { action });
  if (done.ok) events.care[action] = (events.care[action] ?? 0) + 1;
}

async function heapUsed(page) {
  return (await page.cdp.send('Runtime.getHeapUsage')).usedSize;
}

const model = await startFakeModel();
const desktop = await startDesktop();
const work = await startWorkWindow('kivoro-soak-work');
const home = makeHome();
const app = await startApp(home, { env: { OPENAI_API_KEY: 'sk-soak', OPENAI_BASE_URL: model.base } });
const events = { chats: 0, answered: 0, local: {}, care: {}, dances: 0, panels: 0, failures: 0, heaps: [] };
const samples = [];
try {
  // A pet after onboarding, in its compact window: what a user leaves running all day.
  await onboard(app.page, { waitFor: '[data-testid="kivoro-pet"]', timeoutMs: 15000 });
  app.browser.disconnect();
  app.browser = null;
  work.elsewhere();
  if (samplesFile) writeFileSync(samplesFile, '');
  console.log(`app pid ${app.child.pid}, log ${app.logPath}, ${minutes} min`);
  await sleep(20000);

  const start = Date.now();
  const end = start + minutes * 60000;
  let nextSample = start;
  let nextChat = start + chatEveryMs;
  let nextReport = start + reportEveryMs;
  while (Date.now() < end) {
    if (app.child.exitCode !== null || app.child.signalCode !== null) throw new Error(`the application ended (${app.child.exitCode ?? app.child.signalCode})`);
    const now = Date.now();
    if (now >= nextSample) {
      nextSample += sampleEveryMs;
      const s = { t: now, procs: sampleTree(app.child.pid) };
      samples.push(s);
      if (samplesFile) appendFileSync(samplesFile, `${JSON.stringify(s)}\n`);
      const sum = Object.values(s.procs).reduce((a, p) => ({ pss: a.pss + p.pss, uss: a.uss + p.uss }), { pss: 0, uss: 0 });
      const each = Object.entries(s.procs).map(([pid, p]) => `${p.role}(${pid}) ${mib(p.uss)}`).join(', ');
      console.log(`${((now - start) / 60000).toFixed(1)} min: ${mib(sum.pss)} MiB PSS, ${mib(sum.uss)} MiB USS; USS ${each}`);
    }
    if (now >= nextChat) {
      nextChat += chatEveryMs;
      events.chats += 1;
      const n = events.chats;
      const dance = n % danceEvery === 0;
      const askedBefore = model.asked;
      try {
        await withPage(app.port, async (page) => {
          const pet = await profileOf(page);
          await quickChat(page, dance ? `chat ${n}: can you dance for me?` : `chat ${n}: how are you today?`);
          if (model.asked === askedBefore) {
            const why = localReason(pet);
            events.local[why] = (events.local[why] ?? 0) + 1;
          }
          await care(page, events);
          if (n % panelEvery === 0) {
            await openAndClosePanel(page);
            events.panels += 1;
          }
          events.heaps.push({ t: Date.now(), used: await heapUsed(page) });
        });
        work.elsewhere();
        if (dance) events.dances += 1;
        if (model.asked > askedBefore) events.answered += 1;
      } catch (e) {
        events.failures += 1;
        console.log(`action at chat ${n} failed: ${e.message.split('\n')[0]}`);
      }
    }
    if (Date.now() >= nextReport) {
      nextReport += reportEveryMs;
      report(samples, events);
    }
    await sleep(Math.max(0, Math.min(nextSample, nextChat, nextReport) - Date.now()));
  }
  report(samples, events);
} finally {
  app.browser = null;
  await stopApp(app);
  removeHome(home);
  model.server.close();
  work.stop();
  await desktop.stop();
}
