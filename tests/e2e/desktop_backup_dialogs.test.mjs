// The backup's file dialogs as a person meets them: real clicks on the settings' buttons open
// the app's dialogs, which start in the home folder's Documents (the app's working folder is
// elsewhere); Return takes the suggested name, a typed bare name is found in that folder. The
// chat's attach picker starts there as well. In the Indonesian UI the attach picker and the
// reset box, read back from the screen, say their words in Indonesian.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import {
  dataDir,
  desktopSuite,
  openPanelByHand,
  realClick,
  screenRect,
  settledWindow,
  sql,
  startApp,
  stopApp,
  waitFor,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PET = '[data-testid="kivoro-pet"]';
const NOTICE = '[data-testid="kivoro-panel-notice"]';

// The id of the visible window whose title is exactly `title`, or null.
const shown = (title) => {
  try {
    const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { timeout: bound(5000) })
      .toString().trim().split('\n').filter(Boolean);
    return ids[0] ?? null;
  } catch {
    return null;  // xdotool found none
  }
};
// The id of the visible window whose title is exactly `title`, once there is one.
const dialogWindow = (title) => waitFor(`the dialog "${title}"`, () => shown(title), 20000, 200);

describe('the backup dialogs on a desktop', { timeout: bound(240000) }, () => {
  let documents;
  const desk = desktopSuite({
    seed: (home) => {
      documents = path.join(home, 'Documents');
      mkdirSync(documents);
    },
  });

  const noticeIs = (text) =>
    waitFor(`the notice "${text}"`, async () => (await desk.app.page.$eval(NOTICE, (el) => el.textContent).catch(() => '')) === text, 20000, 200);
  // A real click on a settings button, brought into the settings' scrolled view first.
  const press = async (selector) => {
    await desk.app.page.$eval(selector, (el) => el.scrollIntoView({ block: 'center' }));
    const r = await screenRect(desk.app.page, selector);
    await realClick(desk.app, r.x, r.y);
  };
  // Gives the dialog the keyboard, then types into it.
  const answer = (id, ...keys) => {
    xdotool('windowactivate', '--sync', id);
    for (const k of keys) xdotool(...k);
  };

  before(async () => {
    const pet = await screenRect(desk.app.page, PET);
    await realClick(desk.app, pet.x, pet.y, { count: 2 });
    await desk.app.page.waitForSelector('[data-testid="kivoro-open-settings"]', { timeout: bound(15000) });
    await settledWindow(desk.app.page);
    await press('[data-testid="kivoro-open-settings"]');
    await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]');
  });

  test('the save dialog starts in Documents: Return saves the backup there', async () => {
    await press('[data-testid="kivoro-settings-export"]');
    answer(await dialogWindow('Save Kivoro Backup'), ['key', 'Return']);
    const saved = await waitFor('the backup in Documents', () => readdirSync(documents).find((f) => /^kivoro-backup-\d{8}-\d{6}\.kivoro$/.test(f)), 20000, 200);
    await noticeIs(`Backup saved successfully to:\n${path.join(documents, saved)}`);
    assert.ok(!readdirSync(path.join(desk.home, 'cwd')).some((f) => f.endsWith('.kivoro')));
  });

  test('the open dialog starts in Documents: the bare name of the backup loads it', async () => {
    const saved = readdirSync(documents).find((f) => f.endsWith('.kivoro'));
    assert.ok(saved && existsSync(path.join(documents, saved)));
    await press('[data-testid="kivoro-settings-import"]');
    answer(await dialogWindow('Choose Kivoro Backup'), ['type', '--delay', 20, saved], ['key', 'Return']);
    await noticeIs('Backup loaded successfully. Progress and memory have been restored.');
  });

  test('the attach picker starts in Documents too: a bare name attaches that file', async () => {
    writeFileSync(path.join(documents, 'pick me.txt'), 'picked');
    // A fresh start: no dialog of this run has shown a folder yet.
    await stopApp(desk.app);
    desk.app = await startApp(desk.home);
    await desk.app.page.waitForSelector(`${PET} svg`, { timeout: bound(30000) });
    await openPanelByHand(desk.app);
    await waitFor('the chat', () => desk.app.page.$('[data-testid="kivoro-attach"]:not([disabled])'), 15000);
    await press('[data-testid="kivoro-attach"]');
    answer(await dialogWindow('Open'), ['type', '--delay', 20, 'pick me.txt'], ['key', 'Return']);
    const chips = await waitFor('the attachment', async () => {
      const texts = await desk.app.page.$$eval('[data-testid="kivoro-attachment"]', (els) => els.map((el) => el.textContent));
      return texts.length > 0 ? texts : null;
    }, 20000, 200);
    assert.deepEqual(chips, ['Filepick me.txt6 BOpen×']);
  });
});

// The words a dialog window shows, read from its pixels: the window captured alone, enlarged,
// and read by the tesseract OCR program.
function wordsOnScreen(id) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'kivoro-ocr-'));
  try {
    const shot = path.join(dir, 'dialog.png');
    const large = path.join(dir, 'large.png');
    execFileSync('import', ['-window', id, `png:${shot}`], { timeout: bound(30000) });
    execFileSync('convert', [shot, '-resize', '300%', '-colorspace', 'Gray', '-level', '0%,80%', large], { timeout: bound(30000) });
    return execFileSync('tesseract', [large, 'stdout', '--psm', '11'], { timeout: bound(60000), stdio: ['ignore', 'pipe', 'ignore'] })
      .toString().replace(/\s+/g, ' ');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Qt's own English words of these dialogs; none may show in the Indonesian UI.
const ENGLISH = ['Open', 'Cancel', 'File name', 'Files of type', 'Look in', 'Files', 'OK', 'Yes', 'Save'];
const wordIn = (text, word, flags = '') => new RegExp(`(^|[^A-Za-z])${word}([^A-Za-z]|$)`, flags).test(text);
const englishIn = (text) => ENGLISH.filter((word) => wordIn(text, word));

describe('the dialogs in the Indonesian UI', { timeout: bound(240000) }, () => {
  const desk = desktopSuite({
    seed: (home) => {
      mkdirSync(path.join(home, 'Documents'));
      writeFileSync(path.join(home, 'Documents', 'catatan.txt'), 'isi');
      sql(path.join(dataDir(home), 'poddo.sqlite3'), "UPDATE settings SET language = 'id'");
    },
  });
  const press = async (selector) => {
    await desk.app.page.$eval(selector, (el) => el.scrollIntoView({ block: 'center' }));
    const r = await screenRect(desk.app.page, selector);
    await realClick(desk.app, r.x, r.y);
  };

  before(async () => {
    await openPanelByHand(desk.app);
    await waitFor('the chat', () => desk.app.page.$('[data-testid="kivoro-attach"]:not([disabled])'), 15000);
  });

  // The words each dialog shows: its title (the window's name) and what its labels and buttons
  // say on screen.
  const dialogs = [
    {
      name: 'the attach picker',
      open: () => press('[data-testid="kivoro-attach"]'),
      title: 'Buka',
      // A file's name typed in, so that the open button is enabled.
      answer: () => xdotool('type', '--delay', 20, 'catatan.txt'),
      words: ['Lihat di:', 'Nama file:', 'Jenis file:', 'Buka', 'Batal'],
    },
    {
      name: 'the reset box',
      open: async () => {
        await press('[data-testid="kivoro-open-settings"]');
        await desk.app.page.waitForSelector('[data-testid="kivoro-settings"]');
        await press('[data-testid="kivoro-settings-reset"]');
      },
      title: 'Reset Akun',
      words: ['Ya', 'Batal'],
    },
  ];
  for (const dialog of dialogs) {
    test(`${dialog.name} says its words in Indonesian`, async () => {
      await dialog.open();
      const id = await dialogWindow(dialog.title);
      xdotool('windowactivate', '--sync', id);
      try {
        dialog.answer?.();
        const text = await waitFor(`the words of ${dialog.name}`, () => {
          const read = wordsOnScreen(id);
          // The OCR may read a button's icon and word as one ("@ya").
          return dialog.words.every((w) => wordIn(read, w, 'i')) ? read : null;
        }, 20000, 500).catch((e) => {
          throw new Error(`${e.message}: read "${wordsOnScreen(id)}"`);
        });
        assert.deepEqual(englishIn(text), [], `English words in "${text}"`);
      } finally {
        // Cancelled: nothing is attached, nothing is reset. A first Escape may only leave the
        // file name field.
        await waitFor(`${dialog.name} closed`, () => {
          if (!shown(dialog.title)) return true;
          xdotool('key', 'Escape');
          return false;
        }, 10000, 400);
      }
    });
  }
});
