// Companion panel benchmark in the real window, against a loopback language model that answers
// at once: the quick chat of the compact window (Enter to the reply's bubble drawn) beside the
// panel's Send (to the new message drawn), then a thread of 500 messages, the time from a
// double-click to the panel drawn and from Send to the new message drawn (median of 10 each),
// and the JS heap once the thread holds 1,000 messages.
//
//   xvfb-run -a node bench/panel_chat.mjs
import http from 'node:http';

import { PREFERENCES, makeHome, removeHome, shellInvoke, startApp, stopApp } from '../tests/e2e/harness.mjs';

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const count = (page) => page.$$eval('[data-testid="kivoro-message"]', (els) => els.length);

// Sends one message from the composer and resolves in the page once its card is drawn
// (the next animation frame after it is in the list): milliseconds from the click.
function sendAndTime(page, text) {
  return page.evaluate(
    (t) =>
      new Promise((resolve) => {
        const input = document.querySelector('[data-testid="kivoro-composer-input"]');
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        set.call(input, t);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const before = document.querySelectorAll('[data-testid="kivoro-message"]').length;
        const list = document.querySelector('[data-testid="kivoro-thread"]');
        const start = performance.now();
        const seen = new MutationObserver(() => {
          if (document.querySelectorAll('[data-testid="kivoro-message"]').length > before) {
            seen.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        });
        seen.observe(list, { childList: true });
        setTimeout(() => document.querySelector('[data-testid="kivoro-send"]').click(), 0);
      }),
    text,
  );
}

// Sends one message from the compact quick-chat field (as Enter does) and resolves in the page
// once the bubble shows the model's reply (the next animation frame): milliseconds from Enter.
function quickChatAndTime(page, text) {
  return page.evaluate(
    (t) =>
      new Promise((resolve) => {
        const form = document.querySelector('[data-testid="kivoro-quick-chat"]');
        const input = form.querySelector('input');
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        set.call(input, t);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        const shown = () => {
          const b = document.querySelector('[data-testid="kivoro-bubble"]');
          return b && b.style.visibility === 'visible' && b.textContent.includes(`Reply to ${t}`);
        };
        let start = 0;
        const seen = new MutationObserver(() => {
          if (shown()) {
            seen.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        });
        seen.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['style'] });
        setTimeout(() => {
          start = performance.now();
          form.requestSubmit();
        }, 0);
      }),
    text,
  );
}

// The language model: /v1/responses answers at once, naming the message it answers.
async function startFakeModel() {
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      // The newest message of the prompt (the history comes before it).
      const asked = [...body.matchAll(/(?:quick|panel|message|timed message) \d+/g)].at(-1)?.[0] ?? 'a message';
      const reply = JSON.stringify({ reply: `Reply to ${asked}.`, emotion: 'happy', remember: false });
      response.setHeader('content-type', 'application/json');
      response.end(JSON.stringify({ output_text: reply }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/v1` };
}

async function fillTo(page, n) {
  while ((await count(page)) < n) {
    await page.waitForSelector('[data-testid="kivoro-send"]:not([disabled])', { hidden: true }).catch(() => {});
    await sendAndTime(page, `message ${Date.now()}`);
    await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-thinking"]'));
  }
}

const model = await startFakeModel();
const home = makeHome();
const app = await startApp(home, { env: { OPENAI_API_KEY: 'sk-bench', OPENAI_BASE_URL: model.base } });
try {
  const { page } = app;
  const done = await shellInvoke(page, 'complete_onboarding', PREFERENCES);
  if (!done.ok) throw new Error(done.error);
  await page.reload();
  await page.waitForSelector('[data-testid="kivoro-pet"] svg', { timeout: 20000 });

  // Quick chat and the panel's Send, on the same short thread, one block after the other.
  const bubbles = [];
  for (let i = 0; i < 10; i += 1) {
    await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])');
    bubbles.push(await quickChatAndTime(page, `quick ${i}`));
  }
  await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
  await page.waitForSelector('[data-testid="kivoro-panel"]');
  const shortSends = [];
  for (let i = 0; i < 10; i += 1) {
    await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-thinking"]'));
    shortSends.push(await sendAndTime(page, `panel ${i}`));
  }
  await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-thinking"]'));
  const b = median(bubbles);
  const p = median(shortSends);
  console.log('| road | median ms | range ms |');
  console.log('|---|---|---|');
  console.log(`| quick chat: Enter to the reply's bubble drawn | ${b.toFixed(1)} | ${Math.min(...bubbles).toFixed(0)}-${Math.max(...bubbles).toFixed(0)} |`);
  console.log(`| panel: Send to the message drawn | ${p.toFixed(1)} | ${Math.min(...shortSends).toFixed(0)}-${Math.max(...shortSends).toFixed(0)} |`);
  console.log(`bubble / panel = ${(b / p).toFixed(2)}; bubble - panel = ${(b - p).toFixed(1)} ms`);

  await fillTo(page, 500);
  console.log(`thread: ${await count(page)} messages`);

  const opens = [];
  const sends = [];
  for (let i = 0; i < 10; i += 1) {
    await page.click('[data-testid="kivoro-panel-close"]');
    await page.waitForSelector('[data-testid="kivoro-panel"]', { hidden: true });
    await new Promise((r) => setTimeout(r, 400));
    const pet = await page.$('[data-testid="kivoro-pet"]');
    const box = await pet.boundingBox();
    await page.evaluate(() => {
      window.__opened = new Promise((resolve) => {
        const start = performance.now();
        const seen = new MutationObserver(() => {
          if (document.querySelector('[data-testid="kivoro-panel"]')) {
            seen.disconnect();
            requestAnimationFrame(() => resolve(performance.now() - start));
          }
        });
        seen.observe(document.body, { childList: true, subtree: true });
      });
    });
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { clickCount: 2 });
    opens.push(await page.evaluate(() => window.__opened));
    await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-thinking"]'));
    sends.push(await sendAndTime(page, `timed message ${i}`));
    await page.waitForFunction(() => !document.querySelector('[data-testid="kivoro-thinking"]'));
  }
  console.log(`median double-click to panel drawn: ${median(opens).toFixed(1)} ms (500+ messages)`);
  console.log(`median Send to new message drawn: ${median(sends).toFixed(1)} ms`);

  await fillTo(page, 1000);
  const cdp = await page.target().createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  console.log(`JS heap after ${await count(page)} messages: ${(heap.usedSize / 1048576).toFixed(1)} MiB used of ${(heap.totalSize / 1048576).toFixed(1)} MiB`);
} finally {
  await stopApp(app);
  removeHome(home);
  model.server.close();
}
