// The companion panel in a plain browser: the thread, the composer, attachments by input and by
// drop, the offline composer, markup shown as text, and the bubble beside the pet's face.
import assert from 'node:assert/strict';
import { writeFileSync, truncateSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeBrowserPage, openBrowserPage } from './browser/browser_page.mjs';
import { bound } from './bounds.mjs';

const STATE_KEY = 'kivoro-fallback-state';
const WAIT_MS = bound(20000);

const rect = (page, selector) =>
  page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
const stored = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), STATE_KEY);
const texts = (page) => page.$$eval('[data-testid="kivoro-message-text"]', (els) => els.map((el) => el.textContent));
const chips = (page) => page.$$eval('[data-testid="kivoro-attachment"]', (els) => els.map((el) => el.textContent));

async function send(page, text) {
  const input = await page.waitForSelector('[data-testid="kivoro-composer-input"]');
  await input.click({ clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.evaluate((t) => {
    // Typing 100 KB key by key takes minutes; the value goes in as one input event.
    const el = document.querySelector('[data-testid="kivoro-composer-input"]');
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    set.call(el, t);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  await page.click('[data-testid="kivoro-send"]');
}

describe('companion panel in browser mode', { timeout: bound(150000) }, () => {
  let server;
  let browser;
  let page;
  let dir;
  const pageErrors = [];

  before(async () => {
    ({ server, browser, page, dir } = await openBrowserPage('kivoro-panel-', { pageErrors, waitMs: WAIT_MS, viewport: { width: 1200, height: 800 } }));
    await page.goto(server.url, { waitUntil: 'load', timeout: WAIT_MS });
    // The page draws onboarding once the engine has answered its start-up.
    await (await page.waitForSelector('[data-testid="kivoro-onboarding-start"]')).click();
    await page.waitForSelector('[data-testid="kivoro-onboarding"]', { hidden: true });
  });

  after(async () => {
    await closeBrowserPage({ server, browser, dir });
  });

  test('a quick-chat bubble sits above the pet, clear of its face', async () => {
    const input = await page.waitForSelector('[data-testid="kivoro-quick-chat"] input:not([disabled])');
    await input.type('halo');
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-testid="kivoro-bubble"][data-placement="above"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="kivoro-bubble"]').style.visibility === 'visible');
    const bubble = await rect(page, '[data-testid="kivoro-bubble"]');
    const pet = await rect(page, '[data-testid="kivoro-pet-slot"]');
    assert.ok(bubble.bottom <= pet.top, `bubble ${JSON.stringify(bubble)} over the pet ${JSON.stringify(pet)}`);
    assert.equal(await page.$eval('[data-testid="kivoro-bubble"]', (el) => el.dataset.overflow), 'false');
  });

  test('the panel opens beside the centred pet and a message gets its exact local reply', async () => {
    await page.click('[data-testid="kivoro-pet"]', { clickCount: 2 });
    await page.waitForSelector('[data-testid="kivoro-panel"]');
    const panel = await rect(page, '[data-testid="kivoro-panel"]');
    const pet = await rect(page, '[data-testid="kivoro-pet-slot"]');
    assert.ok(panel.left >= pet.right || panel.right <= pet.left, `panel ${JSON.stringify(panel)} covers the pet ${JSON.stringify(pet)}`);
    const count = (await texts(page)).length;
    await send(page, 'apa kabar');
    await page.waitForFunction((n) => document.querySelectorAll('[data-testid="kivoro-message-text"]').length >= n + 2, {}, count);
    const reply = (await stored(page)).recent_messages.at(-1);
    assert.equal(reply.role, 'assistant');
    const shown = await texts(page);
    assert.deepEqual(shown.slice(-2), ['apa kabar', reply.content]);
  });

  test('markup and 100 KB messages are shown as text', async () => {
    const markup = '<img src=x onerror="window.__xss=1"><script>window.__xss=2</script> www.example.test/x).';
    await send(page, markup);
    await page.waitForFunction((t) => [...document.querySelectorAll('[data-testid="kivoro-message-text"]')].some((el) => el.textContent === t), {}, markup);
    const inMessages = await page.$$eval('[data-testid="kivoro-message"] img, [data-testid="kivoro-message"] script', (els) => els.length);
    assert.equal(inMessages, 0);
    assert.equal(await page.evaluate(() => window.__xss), undefined);
    const link = await page.$$eval('[data-testid="kivoro-message-text"] a', (els) => els.map((a) => [a.getAttribute('href'), a.textContent, a.rel]).at(-1));
    assert.deepEqual(link, ['https://www.example.test/x', 'www.example.test/x', 'noopener noreferrer']);
    const big = 'kata '.repeat(20_480);
    await send(page, big);
    await page.waitForFunction((n) => [...document.querySelectorAll('[data-testid="kivoro-message-text"]')].some((el) => el.textContent.length === n), {}, big.trim().length);
  });

  test('files attach by the input; rejected kinds and sizes show their texts and attach nothing', async () => {
    const note = path.join(dir, 'note.txt');
    writeFileSync(note, 'hello notes');
    const big = path.join(dir, 'big.bin');
    writeFileSync(big, '');
    truncateSync(big, 10 * 1024 * 1024 + 1);
    const empty = path.join(dir, 'empty.txt');
    writeFileSync(empty, '');
    const input = await page.$('[data-testid="kivoro-file-input"]');
    await input.uploadFile(note);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-attachment"]').length === 1);
    assert.match((await chips(page))[0], /^Filenote\.txt11 BBuka×$/);
    for (const [file, message] of [
      [big, 'big.bin melebihi batas 10.0 MB.'],
      [empty, 'File kosong tidak bisa dikirim. Pilih file lain ya.'],
      [note, 'note.txt sudah dilampirkan.'],
    ]) {
      await input.uploadFile(file);
      await page.waitForFunction((t) => document.querySelector('[data-testid="kivoro-bubble"]')?.textContent === t, {}, message);
      assert.equal((await chips(page)).length, 1);
    }
  });

  test('a file dropped on the panel attaches; a drop without files says so', async () => {
    const dropped = await page.evaluate(() => {
      const panel = document.querySelector('[data-testid="kivoro-panel"]');
      const data = new DataTransfer();
      data.items.add(new File(['a,b\n1,2'], 'table.csv', { type: 'text/csv' }));
      for (const type of ['dragenter', 'dragover', 'drop']) {
        panel.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      }
      return true;
    });
    assert.ok(dropped);
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-attachment"]').length === 2);
    await page.evaluate(() => {
      const panel = document.querySelector('[data-testid="kivoro-panel"]');
      const data = new DataTransfer();
      data.setData('Files', '');
      panel.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
    });
    await page.waitForSelector('[data-testid="kivoro-panel-notice"]');
    assert.match(await page.$eval('[data-testid="kivoro-panel-notice"]', (el) => el.textContent), /^File tidak terbaca dari drag-drop/);
    // Sending takes the attachments along and clears them.
    await send(page, 'lihat file');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="kivoro-attachment"]').length === 0);
    assert.equal((await texts(page)).at(-2), 'lihat file\n[lampiran] file:note.txt, file:table.csv'.replace('\n', ''));
  });

  test('offline, the composer waits and nothing is sent', async () => {
    await page.setOfflineMode(true);
    await page.evaluate(() => window.dispatchEvent(new Event('offline')));
    await page.waitForSelector('[data-testid="kivoro-offline-banner"]');
    const placeholder = await page.$eval('[data-testid="kivoro-composer-input"]', (el) => el.placeholder);
    assert.equal(placeholder, 'Koneksi internet terputus. Kivoro menunggu online lagi...');
    await page.type('[data-testid="kivoro-composer-input"]', 'halo');
    assert.equal(await page.$eval('[data-testid="kivoro-send"]', (el) => el.disabled), true);
    assert.equal(await page.$eval('[data-testid="kivoro-attach"]', (el) => el.disabled), true);
    await page.setOfflineMode(false);
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await page.waitForSelector('[data-testid="kivoro-offline-banner"]', { hidden: true });
    assert.deepEqual(pageErrors, []);
  });
});
