// Files dropped from the desktop onto the pet's window, as a person does it: a drag source
// window of its own (tests/e2e/drag_source), the real pointer pressed on it, moved over the
// panel's chat and released there. What the drop did is read from the page and the store.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { linkSync, mkdirSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, before, describe, test } from 'node:test';

import {
  animationsEnded,
  dataDir,
  desktopSuite,
  openPanelByHand,
  PREFERENCES,
  realClick,
  screenRect,
  settledWindow,
  shellInvoke,
  sleep,
  sql,
  startDragSource,
  waitFor,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PANEL = '[data-testid="kivoro-panel"]';
const PET = '[data-testid="kivoro-pet"]';
const THREAD = '[data-testid="kivoro-thread"]';
const BUBBLE = '[data-testid="kivoro-bubble"]';
const UNREADABLE = 'Drag-drop file detected, but could not be read. Try dropping again or use the Attach button.';
const REFUSALS = {
  en: {
    protected: "For safety, I do not read hidden files or Kivoro's own data. Use the Attach button for another file.",
    linked: 'For safety, I do not read a file that has another name (a hard link) elsewhere. Use the Attach button for another file.',
    system: 'For safety, I do not read system files (such as /proc, /sys or /dev). Use the Attach button for another file.',
    unreadable: UNREADABLE,
  },
  id: {
    protected: 'Demi keamanan, aku tidak membaca file tersembunyi atau data Kivoro sendiri. Pakai tombol Lampirkan untuk file lain.',
    linked: 'Demi keamanan, aku tidak membaca file yang punya nama lain (hard link) di tempat lain. Pakai tombol Lampirkan untuk file lain.',
    system: 'Demi keamanan, aku tidak membaca file sistem (seperti /proc, /sys atau /dev). Pakai tombol Lampirkan untuk file lain.',
    unreadable: 'Drag-drop file terdeteksi, tapi tidak bisa dibaca. Coba drop lagi atau pakai tombol Lampirkan.',
  },
};

describe('files dropped on the pet from the desktop', { timeout: bound(300000) }, () => {
  let db;
  let docs;
  const desk = desktopSuite({
    seed: (home) => {
      docs = path.join(home, 'Documents');
      mkdirSync(docs, { recursive: true });
      db = path.join(dataDir(home), 'poddo.sqlite3');
    },
  });

  // Drags `files` from a fresh drag source onto the middle of the chat thread with the real
  // pointer, and releases once the window has taken the drag. The source stays until the end of
  // the test (the window reads the data after the drop); `sources` are stopped after each test.
  const sources = [];
  const dropOnThread = async (files, target = THREAD) => {
    const win = await settledWindow(desk.app.page);
    // Beside the window when there is room on the right, else on its left.
    const x = win.x + win.width + 160 <= 1280 ? win.x + win.width + 20 : Math.max(0, win.x - 160);
    const source = await startDragSource(x, win.y + 60, files);
    sources.push(source);
    const from = { x: source.rect.x + source.rect.width / 2, y: source.rect.y + source.rect.height / 2 };
    const to = await screenRect(desk.app.page, target);
    xdotool('mousemove', '--sync', Math.round(from.x), Math.round(from.y));
    xdotool('mousedown', 1);
    for (let step = 1; step <= 8; step += 1) {
      const at = (a, b) => Math.round(a + ((b - a) * step) / 8);
      xdotool('mousemove', '--sync', at(from.x, to.x), at(from.y, to.y));
    }
    await waitFor('the window to take the drag', () => source.lines().at(-1) === 'target: copy', 15000, 50);
    xdotool('mouseup', 1);
    await waitFor('the drag to end', () => source.lines().includes('drag ended: copied'), 15000, 50);
    return source;
  };
  const attachmentNames = () => desk.app.page.$$eval('[data-testid="kivoro-attachment"]', (els) => els.map((el) => el.textContent));

  const bubbleText = () => desk.app.page.$eval(BUBBLE, (el) => el.textContent).catch(() => '');

  before(async () => {
    const pet = await screenRect(desk.app.page, PET);
    await realClick(desk.app, pet.x, pet.y, { count: 2 });
    await desk.app.page.waitForSelector(PANEL, { timeout: bound(15000) });
    await settledWindow(desk.app.page);
    await animationsEnded(desk.app.page, PANEL);
  });

  afterEach(() => sources.splice(0).forEach((source) => source.stop()));

  test('a dropped file becomes one attachment of the next message', async () => {
    const { page } = desk.app;
    // A name that a file address has to escape.
    const name = 'notes 100% ü.txt';

    writeFileSync(path.join(docs, name), 'drop me here');
    // The web view's own drop never sees it: the shell takes the drop.
    await page.evaluate(() => {
      window.__kivoroPageDrops = 0;
      window.addEventListener('drop', () => (window.__kivoroPageDrops += 1), true);
    });
    await dropOnThread([path.join(docs, name)]);

    const chips = await waitFor('the attachment in the composer', async () => {
      const texts = await page.$$eval('[data-testid="kivoro-attachment"]', (els) => els.map((el) => el.textContent));
      return texts.length > 0 ? texts : null;
    }, 15000);
    assert.deepEqual(chips, [`File${name}12 BOpen×`]);
    assert.equal(await bubbleText(), `Attachments ready: ${name} (12 B)`);
    assert.equal(await page.evaluate(() => window.__kivoroPageDrops), 0);

    const send = await screenRect(page, '[data-testid="kivoro-send"]');
    await realClick(desk.app, send.x, send.y);
    await waitFor('the message stored', () => sql(db, "SELECT COUNT(*) FROM messages WHERE role = 'user'")[0][0] >= 1, 20000);
    const [[content]] = sql(db, "SELECT content FROM messages WHERE role = 'user' ORDER BY id DESC LIMIT 1");
    assert.equal(content, `[attachments] file:${name}`);
    await waitFor('the message in the thread', () =>
      page.$$eval('[data-testid="kivoro-message"]', (els, n) => els.some((el) => el.textContent.includes(`file:${n}`)), name), 15000);
    assert.equal(await page.$('[data-testid="kivoro-attachment"]'), null);
  });

  test('a drop of files the shell does not hand out says it could not be read', async () => {
    const fifo = path.join(docs, 'pipe.txt');
    execFileSync('mkfifo', [fifo]);
    const hidden = path.join(desk.home, '.secrets', 'key.txt');
    mkdirSync(path.dirname(hidden), { recursive: true });
    writeFileSync(hidden, 'not for the chat');
    await waitFor('the panel idle', () => desk.app.page.$('[data-testid="kivoro-attach"]:not([disabled])'), 20000);

    await dropOnThread([fifo, hidden]);
    await waitFor('the failure text', async () => (await bubbleText()) === UNREADABLE, 15000);
    assert.equal(await desk.app.page.$('[data-testid="kivoro-attachment"]'), null);
    // Only a dropped path is ever read, and a file in the same folder was not dropped.
    writeFileSync(path.join(docs, 'beside.txt'), 'x');
    const other = await shellInvoke(desk.app.page, 'plugin:fs|read_file', { path: path.join(docs, 'beside.txt') });
    assert.match(other.error, /^forbidden path: .*beside\.txt \(outside the allowed file scope\)$/);
  });

  test('a drop of many files reads only what can be attached', async () => {
    const { page } = desk.app;
    await page.reload();
    await page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
    await openPanelByHand(desk.app);
    // One small file, then files just above the 10 MiB limit of a file (sparse: no disk used).
    const many = path.join(docs, 'many');
    mkdirSync(many, { recursive: true });
    const files = [path.join(many, 'a-small.txt')];
    writeFileSync(files[0], 'small');
    for (let i = 1; i < 12; i += 1) {
      const big = path.join(many, `big-${String(i).padStart(2, '0')}.pdf`);
      writeFileSync(big, '');
      truncateSync(big, 10 * 1024 * 1024 + 1);
      files.push(big);
    }
    await dropOnThread(files);
    await waitFor('the skipped notice', async () =>
      (await bubbleText()) === 'Some files were skipped because the limit is 4 attachments per message.', 20000);
    assert.deepEqual(await attachmentNames(), ['Filea-small.txt5 BOpen×']);
    // A dropped file may be read once: the ones above their limit were never read, the fifth
    // and later ones not even looked at.
    for (const file of [files[1], files[3], files[4], files[11]]) {
      const read = await shellInvoke(page, 'plugin:fs|read_file', { path: file });
      assert.ok(read.ok, `${file}: ${read.error}`);
    }
    const again = await shellInvoke(page, 'plugin:fs|read_file', { path: files[0] });
    assert.match(again.error, /outside the allowed file scope/);
  });

  for (const language of ['en', 'id']) {
    test(`what a drop does not read is told with its reason (${language})`, async () => {
      const { page } = desk.app;
      assert.ok((await shellInvoke(page, 'update_preferences', { ...PREFERENCES, language })).ok);
      await page.reload();
      await page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
      await openPanelByHand(desk.app);
      const own = path.join(dataDir(desk.home), `notes-${language}.txt`);
      writeFileSync(own, 'the app keeps this');
      const hidden = path.join(desk.home, '.config', `secret-${language}.txt`);
      mkdirSync(path.dirname(hidden), { recursive: true });
      writeFileSync(hidden, 'hidden');
      // A second name in Documents for a file in a hidden folder.
      const linked = path.join(docs, `second-name-${language}.txt`);
      linkSync(hidden, linked);
      const pipe = path.join(docs, `pipe-${language}`);
      execFileSync('mkfifo', [pipe]);
      // A document's name for the app's own environment.
      const environ = path.join(docs, `environ-${language}.txt`);
      symlinkSync('/proc/self/environ', environ);
      const texts = REFUSALS[language];
      // In an order where each text differs from the one before.
      const drops = [
        [[hidden], texts.protected],
        [[linked], texts.linked],
        [[own], texts.protected],
        [[pipe], texts.unreadable],
        [[environ], texts.system],
      ];
      for (const [files, text] of drops) {
        await waitFor('the panel idle', () => page.$('[data-testid="kivoro-attach"]:not([disabled])'), 20000);
        await dropOnThread(files);
        await waitFor(`the reason for ${files[0]}`, async () => (await bubbleText()) === text, 15000).catch(async (e) => {
          throw new Error(`${e.message}: the bubble says ${JSON.stringify(await bubbleText())}`);
        });
        assert.deepEqual(await attachmentNames(), []);
      }
    });
  }

  test('the compact pet does not take a drop', async () => {
    const { page } = desk.app;
    const close = await screenRect(page, '[data-testid="kivoro-panel-close"]');
    await realClick(desk.app, close.x, close.y);
    await waitFor('the panel closed', async () => (await page.$(PANEL)) === null, 15000);
    const file = path.join(docs, 'for-the-pet.txt');
    writeFileSync(file, 'pet');
    const win = await settledWindow(page);
    const x = win.x + win.width + 160 <= 1280 ? win.x + win.width + 20 : Math.max(0, win.x - 160);
    const source = await startDragSource(x, win.y, [file]);
    sources.push(source);
    const from = { x: source.rect.x + source.rect.width / 2, y: source.rect.y + source.rect.height / 2 };
    const pet = await screenRect(page, PET);
    xdotool('mousemove', '--sync', Math.round(from.x), Math.round(from.y));
    xdotool('mousedown', 1);
    for (let step = 1; step <= 8; step += 1) {
      const at = (a, b) => Math.round(a + ((b - a) * step) / 8);
      xdotool('mousemove', '--sync', at(from.x, pet.x), at(from.y, pet.y));
    }
    // A while over the pet, where a window that takes the drag says so at once.
    await sleep(1000);
    xdotool('mouseup', 1);
    await waitFor('the drag to end', () => source.lines().some((line) => line.startsWith('drag ended:')), 15000, 50);
    assert.ok(!source.lines().includes('target: copy'), source.lines().join('\n'));
    assert.ok(source.lines().includes('drag ended: refused'), source.lines().join('\n'));
    assert.equal(await page.$('[data-testid="kivoro-attachment"]'), null);
  });
});
