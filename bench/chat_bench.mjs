// Chat through the real bridge: send_chat_message round trips timed in the page, each next to
// an echo through the same bridge (plugin:app|version), on the local road (no key) and against
// a loopback fake language model, on an empty store and on one with 100,000 messages and 5,000
// memories. Prints p50 / p99 per row with the spread of the block medians, then the table
// app / baseline = ratio.
//
//   xvfb-run -a node bench/chat_bench.mjs [messages]      (default 500 per row)
//
// Both stores are made once from one onboarded store (the app creates the schema on its first
// start, then stops; the large one is filled with python3's sqlite3) and copied into a fresh
// home for every row, so each row starts the app on a store it has seen before. Messages go in
// blocks of 50 with a warm-up first; the pet's needs are reset between blocks so every turn
// takes the same road.
import { execFileSync } from 'node:child_process';
import { cpSync, rmSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { PREFERENCES, dataDir, makeHome, removeHome, shellInvoke, sql, startApp, stopApp } from '../tests/e2e/harness.mjs';

const perRow = Number(process.argv[2] ?? 500);
// Each turn costs the pet a point of hunger and energy; a block stays well above the gates.
const blockSize = 50;
const warmUp = 10;

const MESSAGES = [
  'aku lagi capek banget hari ini',
  'tadi siang aku makan nasi goreng sama temen kantor',
  'hari ini hujan terus dari pagi',
  'I had a long day at work today',
  'my cat knocked over my coffee this morning',
  'kucingku tidur terus seharian',
  'I went for a long walk in the park',
  'kopi di kafe dekat rumah enak banget',
];

const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(p * (s.length - 1))] : 0;
};

// 100,000 messages over the last 200 days and 5,000 memories, one transaction.
const SEED = `
import random, sqlite3, sys
from datetime import datetime, timedelta, timezone
con = sqlite3.connect(sys.argv[1])
start = datetime.now(timezone.utc) - timedelta(days=200)
lines = ${JSON.stringify(MESSAGES)}
def at(i):
    return (start + timedelta(minutes=2 * i)).strftime('%Y-%m-%dT%H:%M:%S.000+00:00')
rows = []
for i in range(100000):
    user = i % 2 == 0
    rows.append(('user' if user else 'assistant',
                 lines[(i // 2) % len(lines)] if user else 'Wah, cerita nomor %d itu seru, terus gimana lanjutannya?' % i,
                 'thinking' if user else 'happy', at(i)))
con.executemany('INSERT INTO messages (role, content, emotion, created_at) VALUES (?, ?, ?, ?)', rows)
rnd = random.Random(7)
mems = []
for m in range(5000):
    kind = 'habit_topic_%d' % (m % 40) if m % 10 == 0 else 'fact_%d' % m
    mems.append((kind, 'User fact number %d about tea, music and work' % m, rnd.random(), at(20 * m), at(20 * m)))
con.executemany('INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at) VALUES (?, ?, ?, ?, ?)', mems)
con.commit()
print(con.execute('SELECT (SELECT COUNT(*) FROM messages), (SELECT COUNT(*) FROM memories)').fetchone())
`;

// The fake language model: /v1/responses answers at once with a reply of its own each time.
async function startFakeModel() {
  let requests = 0;
  const server = http.createServer((request, response) => {
    request.resume();
    request.on('end', () => {
      requests += 1;
      const reply = JSON.stringify({ reply: `Jawaban model nomor ${requests}.`, emotion: 'happy', remember: false });
      response.setHeader('content-type', 'application/json');
      response.end(JSON.stringify({ output_text: reply }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/v1`, requests: () => requests };
}

// Onboarded stores to copy from: { empty, large } data directories.
async function makeTemplates() {
  const home = makeHome();
  const app = await startApp(home);
  try {
    const done = await shellInvoke(app.page, 'complete_onboarding', PREFERENCES);
    if (!done.ok) throw new Error(done.error);
  } finally {
    await stopApp(app);
  }
  const empty = makeHome();
  cpSync(dataDir(home), empty, { recursive: true });
  const counts = execFileSync('python3', ['-c', SEED, path.join(dataDir(home), 'poddo.sqlite3')]).toString().trim();
  console.log(`large store: (messages, memories) = ${counts}`);
  return { empty, large: dataDir(home), homes: [home, empty] };
}

// Echo and chat, one after the other, timed inside the page.
function timedPairs(page, messages) {
  return page.evaluate(async (list) => {
    const invoke = window.__KIVORO_SHELL__.invoke;
    const echo = [];
    const chat = [];
    const replies = [];
    for (const message of list) {
      let t = performance.now();
      await invoke('plugin:app|version', {});
      echo.push(performance.now() - t);
      t = performance.now();
      const payload = await invoke('send_chat_message', { message });
      chat.push(performance.now() - t);
      replies.push(payload.reply.content);
    }
    return { echo, chat, replies };
  }, messages);
}

async function measureRow(label, template, env) {
  const home = makeHome();
  cpSync(template, dataDir(home), { recursive: true });
  const db = path.join(dataDir(home), 'poddo.sqlite3');
  const app = await startApp(home, { env });
  const row = { label, echo: [], chat: [], echoBlocks: [], chatBlocks: [], replies: [] };
  try {
    const pick = (n, offset) => Array.from({ length: n }, (_, i) => MESSAGES[(offset + i) % MESSAGES.length]);
    const rested = () =>
      sql(db, "UPDATE bexo_profile SET energy = 100, hunger = 100, activity_state = 'idle', activity_until = ''");
    rested();
    await timedPairs(app.page, pick(warmUp, 0));
    for (let done = 0; done < perRow; done += blockSize) {
      rested();
      const block = await timedPairs(app.page, pick(Math.min(blockSize, perRow - done), done));
      row.echo.push(...block.echo);
      row.chat.push(...block.chat);
      row.replies.push(...block.replies);
      row.echoBlocks.push(percentile(block.echo, 0.5));
      row.chatBlocks.push(percentile(block.chat, 0.5));
    }
  } finally {
    await stopApp(app);
    removeHome(home);
  }
  return row;
}

const fake = await startFakeModel();
const templates = await makeTemplates();
const rows = {};
try {
  const model = { OPENAI_API_KEY: 'sk-bench', OPENAI_BASE_URL: fake.base };
  rows.localEmpty = await measureRow('local road, empty store', templates.empty, {});
  rows.localLarge = await measureRow('local road, 100,000 messages', templates.large, {});
  const before = fake.requests();
  rows.modelEmpty = await measureRow('fake model, empty store', templates.empty, model);
  rows.modelLarge = await measureRow('fake model, 100,000 messages', templates.large, model);
  const asked = fake.requests() - before;
  const kept = [rows.modelEmpty, rows.modelLarge].flatMap((r) => r.replies).filter((r) => r.startsWith('Jawaban model nomor')).length;
  console.log(`fake model: ${asked} requests for ${2 * (perRow + warmUp)} chat turns; ${kept} of ${2 * perRow} measured replies are the model's`);
} finally {
  fake.server.close();
  for (const home of templates.homes) rmSync(home, { recursive: true, force: true });
}

const ms = (x) => x.toFixed(2).padStart(8);
const spread = (xs) => `${Math.min(...xs).toFixed(2)}..${Math.max(...xs).toFixed(2)}`.padStart(14);
console.log(`\n${'row'.padEnd(32)} ${'chat p50'.padStart(8)} ${'p99'.padStart(8)} ${'blocks p50'.padStart(14)} ${'echo p50'.padStart(8)} ${'p99'.padStart(8)} ${'blocks p50'.padStart(14)}   (ms, ${perRow} each)`);
for (const r of Object.values(rows)) {
  console.log(`${r.label.padEnd(32)} ${ms(percentile(r.chat, 0.5))} ${ms(percentile(r.chat, 0.99))} ${spread(r.chatBlocks)} ${ms(percentile(r.echo, 0.5))} ${ms(percentile(r.echo, 0.99))} ${spread(r.echoBlocks)}`);
}

const p50 = (xs) => percentile(xs, 0.5);
const ratios = [
  ['local road / echo (p50)', p50(rows.localEmpty.chat), p50(rows.localEmpty.echo),
    `limit 1.5 x echo + 10 ms = ${(1.5 * p50(rows.localEmpty.echo) + 10).toFixed(2)} ms`],
  ['local road / echo (p99)', percentile(rows.localEmpty.chat, 0.99), percentile(rows.localEmpty.echo, 0.99), ''],
  ['local road: 100,000 / empty store (p50)', p50(rows.localLarge.chat), p50(rows.localEmpty.chat), 'target <= 1.2'],
  ['fake model / echo (p50)', p50(rows.modelEmpty.chat), p50(rows.modelEmpty.echo), ''],
  ['fake model: 100,000 / empty store (p50)', p50(rows.modelLarge.chat), p50(rows.modelEmpty.chat), 'target <= 1.2'],
];
console.log(`\n${'app / baseline'.padEnd(42)} ${'app'.padStart(8)} ${'baseline'.padStart(8)} ${'ratio'.padStart(7)}`);
for (const [label, app, baseline, target] of ratios) {
  console.log(`${label.padEnd(42)} ${ms(app)} ${ms(baseline)} ${(app / baseline).toFixed(2).padStart(7)}  ${target}`);
}
