// The window as a person meets it on a desktop: the first card at its size, a first click on the
// quick chat, clicks and keys right after quick flicks of the pet, the panel's resize corner
// beside a pet parked on the right, the open panel dragged by its header off every edge, a
// start-up whose store cannot be read, and a pet covered by another window. Real pointer and keys on openbox; geometry read from the window.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  animationsEnded,
  dataDir,
  desktopSuite,
  makeHome,
  onboardedHome,
  openPanelByHand,
  pointTo,
  realClick,
  screenRect,
  settledBox,
  settledWindow,
  sleep,
  sql,
  startCoverWindow,
  waitFor,
  windowRect,
  xdotool,
} from './harness.mjs';
import { bound } from './bounds.mjs';

const PANEL = '[data-testid="kivoro-panel"]';
const PET = '[data-testid="kivoro-pet"]';
const CARD = '[data-testid="kivoro-onboarding"]';
const QUICK_INPUT = '[data-testid="kivoro-quick-chat"] input';
const RESIZE = 'button[title="Resize panel"]';
const SCREEN = { width: 1280, height: 800 };

const pageRect = (page, selector) =>
  page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });

describe('the window on a desktop, with the real pointer', { timeout: bound(600000) }, () => {
  // Each test starts its own app; one that a failed test left running goes first.
  const desk = desktopSuite({ behind: SCREEN, perTest: true });

  test('the first card opens at 560 wide, as tall as the grown window allows, and shows Test Voice whole', async () => {
    const home = makeHome();
    desk.homes.push(home);
    const { page } = await desk.start(home, { pet: false });
    await page.waitForFunction((s) => getComputedStyle(document.querySelector(s) ?? document.body).opacity === '1' && document.querySelector(s), { timeout: bound(30000) }, CARD);
    const win = await settledWindow(page);
    await animationsEnded(page, CARD);
    const card = await settledBox(page, CARD);
    assert.ok(win.width >= 640 && win.height >= 560, `window ${JSON.stringify(win)}`);
    assert.deepEqual(
      { x: card.x, width: card.width, height: card.height },
      { x: Math.round((win.width - 560) / 2), width: 560, height: Math.min(760, win.height - 16) },
      `card in the ${win.width} x ${win.height} window`,
    );
    for (const [lang, label] of [['id', 'Tes Suara'], ['en', 'Test Voice']]) {
      const button = `[data-testid="kivoro-onboarding-lang-${lang}"]`;
      await page.$eval(button, (el) => el.scrollIntoView({ block: 'center' }));
      const choice = await screenRect(page, button);
      await realClick(desk.app, choice.x, choice.y);
      const seen = await waitFor(`the ${label} button whole in the card`, () =>
        page.evaluate((cardSel, text) => {
          const button = [...document.querySelectorAll(`${cardSel} button`)].find((b) => b.textContent.trim() === text);
          if (!button) return null;
          button.scrollIntoView({ block: 'nearest' });
          const b = button.getBoundingClientRect();
          const c = document.querySelector(cardSel).getBoundingClientRect();
          const whole = b.left >= c.left && b.right <= c.right && b.top >= c.top && b.bottom <= c.bottom && button.scrollWidth <= button.clientWidth;
          return whole ? { left: b.left, right: b.right } : null;
        }, CARD, label),
      10000);
      assert.ok(seen.right - seen.left > 0);
    }
    await desk.stop();
  });

  test('a first click on the quick chat, made the moment the pointer arrives, takes the typing', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    // The pointer rests far from the window, which lets the mouse through there.
    await pointTo(desk.app, SCREEN.width - 4, SCREEN.height - 4, { takes: false });
    await sleep(500);
    const field = await screenRect(page, QUICK_INPUT);
    const before = desk.behind.presses();
    // Arrive and press in one go, with no hover in between.
    xdotool('mousemove', field.x, field.y, 'click', 1);
    xdotool('type', '--delay', 30, 'hello there');
    await waitFor('the typed text in the quick chat', async () => (await page.$eval(QUICK_INPUT, (el) => el.value)) === 'hello there', 10000).catch(async (e) => {
      throw new Error(`${e.message}: field ${JSON.stringify(await page.$eval(QUICK_INPUT, (el) => el.value))}, presses behind ${desk.behind.presses() - before}`);
    });
    assert.equal(desk.behind.presses(), before, 'the press went to the window behind');
    await desk.stop();
  });

  // Drags the pet by hand to the right edge of the screen and opens the panel with a double-click.
  const parkRightAndOpen = async (page) => {
    const pet = await screenRect(page, PET);
    await pointTo(desk.app, pet.x, pet.y);
    xdotool('mousedown', 1);
    const steps = 16;
    const target = { x: SCREEN.width - 120, y: pet.y };
    for (let i = 1; i <= steps; i += 1) {
      xdotool('mousemove', Math.round(pet.x + ((target.x - pet.x) * i) / steps), target.y);
      await sleep(40);
    }
    xdotool('mouseup', 1);
    await settledWindow(page);
    await settledBox(page, PET);
    await sleep(700);
    await openPanelByHand(desk.app);
  };
  // Presses the resize corner, moves the hand by (dx, dy) in `steps` steps, and lets go.
  const dragCorner = async (page, dx, dy, steps = 10) => {
    const corner = await screenRect(page, RESIZE);
    await pointTo(desk.app, corner.x, corner.y);
    xdotool('mousedown', 1);
    for (let i = 1; i <= steps; i += 1) {
      xdotool('mousemove', Math.round(corner.x + (dx * i) / steps), Math.round(corner.y + (dy * i) / steps));
      await sleep(60);
    }
    await sleep(300);
    xdotool('mouseup', 1);
    await settledWindow(page);
    return settledBox(page, PANEL);
  };

  test('beside a pet parked on the right, the resize corner grows the panel by what the hand moved', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    await parkRightAndOpen(page);
    const win0 = await windowRect(page);
    const panel0 = await pageRect(page, PANEL);
    const pet0 = await screenRect(page, PET);
    assert.ok(panel0.right <= pet0.left - win0.x, 'the panel opens on the left of the pet');
    const panel1 = await dragCorner(page, 150, 90);
    const win1 = await settledWindow(page);
    const pet1 = await screenRect(page, PET);
    const grew = { width: Math.round(panel1.width - panel0.width), height: Math.round(panel1.height - panel0.height) };
    assert.ok(Math.abs(grew.width - 150) <= 2 && Math.abs(grew.height - 90) <= 2, `the panel grew by ${JSON.stringify(grew)}; window ${win0.x} -> ${win1.x}`);
    assert.ok(Math.abs(pet1.x - pet0.x) <= 1 && Math.abs(pet1.y - pet0.y) <= 1, `the pet moved on screen: ${pet0.x},${pet0.y} -> ${pet1.x},${pet1.y}`);
    assert.ok(win1.x >= 0 && win1.y >= 0 && win1.x + win1.width <= SCREEN.width && win1.y + win1.height <= SCREEN.height, `window ${JSON.stringify(win1)}`);
    await desk.stop();
  });

  test('beside a pet parked on the right, the resize corner keeps the hand through a grow and then a shrink', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    await parkRightAndOpen(page);
    const panel0 = await pageRect(page, PANEL);
    const grown = await dragCorner(page, 150, 140);
    const shrunk = await dragCorner(page, -200, -200);
    const moved = (box) => ({ width: Math.round(box.width - panel0.width), height: Math.round(box.height - panel0.height) });
    assert.deepEqual({ grown: moved(grown), shrunk: moved(shrunk) }, { grown: { width: 150, height: 140 }, shrunk: { width: -50, height: -60 } });
    const win = await windowRect(page);
    assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.width <= SCREEN.width && win.y + win.height <= SCREEN.height, `window ${JSON.stringify(win)}`);
    await desk.stop();
  });

  test('after a restart the pet stands where it was last seen, the panel closed or open', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    let { page } = await desk.start(home);
    await parkRightAndOpen(page);
    const seen = [];
    for (const panel of ['open', 'closed']) {
      if (panel === 'closed') {
        const close = await screenRect(page, '[data-testid="kivoro-panel-close"]');
        await realClick(desk.app, close.x, close.y);
        await page.waitForSelector(PANEL, { hidden: true, timeout: bound(10000) });
      }
      const win = await settledWindow(page);
      const pet = await settledBox(page, PET);
      const at = { x: Math.round(win.x + pet.x + pet.width / 2), y: Math.round(win.y + pet.y + pet.height / 2) };
      // The window save every few seconds has stored this window with the pet in it.
      await waitFor(`the ${panel} window stored`, () => {
        const [[x, y, w, h]] = sql(db, 'SELECT position_x, position_y, width, height FROM settings');
        return x === win.x && y === win.y && w === win.width && h === win.height;
      }, 20000);
      await desk.stop();
      ({ page } = await desk.start(home));
      const win2 = await settledWindow(page);
      const pet2 = await settledBox(page, PET);
      const again = { x: Math.round(win2.x + pet2.x + pet2.width / 2), y: Math.round(win2.y + pet2.y + pet2.height / 2) };
      seen.push({ panel, before: at, after: again });
      if (panel === 'open') await openPanelByHand(desk.app);
    }
    for (const s of seen) {
      assert.ok(Math.abs(s.after.x - s.before.x) <= 1 && Math.abs(s.after.y - s.before.y) <= 1, JSON.stringify(seen));
    }
    await desk.stop();
  });

  test('a pet dragged by hand to the bottom edge keeps its window on the screen, the quick chat in reach', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    const pet = await screenRect(page, PET);
    await pointTo(desk.app, pet.x, pet.y);
    xdotool('mousedown', 1);
    const target = { x: pet.x - 200, y: SCREEN.height - 30 };
    for (let i = 1; i <= 12; i += 1) {
      xdotool('mousemove', Math.round(pet.x + ((target.x - pet.x) * i) / 12), Math.round(pet.y + ((target.y - pet.y) * i) / 12));
      await sleep(40);
    }
    xdotool('mouseup', 1);
    const win = await waitFor('the window back on the screen', async () => {
      const w = await settledWindow(page);
      return w.y + w.height <= SCREEN.height ? w : null;
    }, 10000).catch(async (e) => {
      throw new Error(`${e.message}: window ${JSON.stringify(await windowRect(page))}`);
    });
    assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.width <= SCREEN.width, `window ${JSON.stringify(win)}`);
    await settledBox(page, QUICK_INPUT);
    const field = await screenRect(page, QUICK_INPUT);
    assert.ok(field.bottom <= SCREEN.height, `quick chat at ${JSON.stringify(field)}`);
    await realClick(desk.app, field.x, field.y);
    xdotool('type', '--delay', 30, 'still here');
    await waitFor('the typed text in the quick chat', async () => (await page.$eval(QUICK_INPUT, (el) => el.value)) === 'still here', 10000);
    // The place the window was kept at is the one stored.
    const stored = await waitFor('the kept place stored', () => {
      const [[x, y]] = sql(path.join(dataDir(home), 'poddo.sqlite3'), 'SELECT position_x, position_y FROM settings');
      return x === win.x && y === win.y ? { x, y } : null;
    }, 10000).catch(() => sql(path.join(dataDir(home), 'poddo.sqlite3'), 'SELECT position_x, position_y FROM settings'));
    assert.deepEqual(stored, { x: win.x, y: win.y });
    await desk.stop();
  });

  test('the open panel dragged by its header past each edge and corner comes back with its header and close button on screen', async () => {
    const HEADER = '[data-testid="kivoro-panel-header"]';
    const CLOSE = '[data-testid="kivoro-panel-close"]';
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    await openPanelByHand(desk.app);
    const W = SCREEN.width;
    const H = SCREEN.height;
    // Where the hand lets go (null: where it pressed, on that axis) and the edges the window
    // then rests against.
    const drags = [
      { name: 'left', to: [0, null], rests: ['left'] },
      { name: 'right', to: [W - 1, null], rests: ['right'] },
      { name: 'bottom', to: [null, H - 1], rests: ['bottom'] },
      { name: 'top', to: [null, 0], rests: ['top'] },
      { name: 'bottom-right', to: [W - 1, H - 1], rests: ['right', 'bottom'] },
      { name: 'top-left', to: [0, 0], rests: ['left', 'top'] },
      { name: 'top-right', to: [W - 1, 0], rests: ['right', 'top'] },
      { name: 'bottom-left', to: [0, H - 1], rests: ['left', 'bottom'] },
    ];
    const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H;
    const restsOn = (w, edge) => ({ left: w.x === 0, right: w.x + w.width === W, top: w.y === 0, bottom: w.y + w.height === H })[edge];
    for (const drag of drags) {
      // Pressed on the pet's name in the header, off its buttons.
      const title = await screenRect(page, `${HEADER} h2`);
      const from = { x: Math.round(title.left + 8), y: title.y };
      const to = { x: drag.to[0] ?? from.x, y: drag.to[1] ?? from.y };
      await pointTo(desk.app, from.x, from.y);
      xdotool('mousedown', 1);
      for (let i = 1; i <= 12; i += 1) {
        xdotool('mousemove', Math.round(from.x + ((to.x - from.x) * i) / 12), Math.round(from.y + ((to.y - from.y) * i) / 12));
        await sleep(40);
      }
      xdotool('mouseup', 1);
      const kept = await waitFor(`the panel back on the screen after the ${drag.name} drag`, async () => {
        const win = await settledWindow(page);
        const [header, close] = await Promise.all([screenRect(page, HEADER), screenRect(page, CLOSE)]);
        return inside(header) && inside(close) && drag.rests.every((edge) => restsOn(win, edge)) ? { win, header, close } : null;
      }, 15000).catch(async (e) => {
        throw new Error(`${e.message}: window ${JSON.stringify(await windowRect(page))}, header ${JSON.stringify(await screenRect(page, HEADER))}`);
      });
      assert.ok(inside({ left: kept.win.x, top: kept.win.y, right: kept.win.x + kept.win.width, bottom: kept.win.y + kept.win.height }), `${drag.name}: window ${JSON.stringify(kept.win)}`);
    }
    // The close button the last drag left on screen still closes the panel.
    const close = await screenRect(page, CLOSE);
    await realClick(desk.app, close.x, close.y);
    await page.waitForSelector(PANEL, { hidden: true, timeout: bound(10000) });
    await desk.stop();
  });

  test('after quick flicks of the pet, the next click and the typing reach what they land on', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    // Press, a short move, a pause of a few milliseconds, then a long throw and the release at
    // once: the release comes about when the page asks the window manager for the move.
    for (const pause of ['0.003', '0.006', '0.01', '0.015']) {
      await page.$eval(QUICK_INPUT, (el) => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, '');
        el.dispatchEvent(new Event('input', { bubbles: true }));
        el.blur();
      });
      const pet = await screenRect(page, PET);
      await pointTo(desk.app, pet.x, pet.y);
      const dir = pet.x > SCREEN.width / 2 ? -1 : 1;
      const to = (f) => [Math.round(pet.x + dir * 300 * f), Math.round(pet.y + 10 * f)];
      xdotool('mousedown', 1, 'mousemove', ...to(0.05), 'sleep', pause, 'mousemove', ...to(0.5), 'mousemove', ...to(1), 'mouseup', 1);
      const win = await settledWindow(page);
      const field = await screenRect(page, QUICK_INPUT);
      xdotool('mousemove', field.x, field.y, 'click', 1);
      xdotool('type', '--delay', 30, 'hi');
      await waitFor('the typed text in the quick chat', async () => (await page.$eval(QUICK_INPUT, (el) => el.value)) === 'hi', 5000).catch(async (e) => {
        throw new Error(`${e.message} after the flick with a ${pause} s pause: field ${JSON.stringify(await page.$eval(QUICK_INPUT, (el) => el.value))}`);
      });
      const before = desk.behind.presses();
      const beside = win.x > 60 ? win.x - 30 : win.x + win.width + 30;
      xdotool('mousemove', beside, win.y + Math.round(win.height / 2), 'click', 1);
      await waitFor('the click beside the pet on the window behind', () => desk.behind.presses() === before + 1, 5000).catch((e) => {
        throw new Error(`${e.message} after the flick with a ${pause} s pause: ${desk.behind.presses() - before} presses`);
      });
    }
    await desk.stop();
  });

  test('with a store that cannot be read, the pet says so in its words and the panel opens with Settings in reach', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    // The history table turned into a view without its columns: reading it fails.
    const db = path.join(dataDir(home), 'poddo.sqlite3');
    sql(db, 'ALTER TABLE messages RENAME TO messages_kept');
    sql(db, 'CREATE VIEW messages AS SELECT 1 AS id');
    const { page } = await desk.start(home);
    const bubble = await waitFor('the start-up notice', () => page.$eval('[data-testid="kivoro-bubble"]', (el) => el.textContent).catch(() => null), 15000);
    assert.equal(bubble, 'Kivoro belum bisa memuat data tersimpanmu, jadi untuk sementara memakai pengaturan awal. Klik dua kali Kivoro, lalu buka Pengaturan untuk memuat backup atau reset.');
    await openPanelByHand(desk.app);
    const win = await windowRect(page);
    const panel = await pageRect(page, PANEL);
    assert.ok(win.width >= 640 && win.height >= 560, `window ${JSON.stringify(win)}`);
    assert.ok(panel.left >= 0 && panel.right <= win.width && panel.top >= 0 && panel.bottom <= win.height, `panel ${JSON.stringify(panel)} in ${win.width} x ${win.height}`);
    const settings = await screenRect(page, '[data-testid="kivoro-open-settings"]');
    await realClick(desk.app, settings.x, settings.y);
    await page.waitForSelector('[data-testid="kivoro-settings"]', { timeout: bound(10000) });
    const reach = await page.evaluate(() =>
      [...document.querySelectorAll('[data-testid="kivoro-settings"] button')]
        .filter((b) => /backup|reset/i.test(b.textContent))
        .map((b) => {
          b.scrollIntoView({ block: 'nearest' });
          const r = b.getBoundingClientRect();
          return { text: b.textContent.trim(), inside: r.left >= 0 && r.right <= window.innerWidth && r.top >= 0 && r.bottom <= window.innerHeight };
        }),
    );
    assert.ok(reach.length >= 2 && reach.every((b) => b.inside), JSON.stringify(reach));
    assert.match(desk.app.log(), /Failed to bootstrap Kivoro/);
    await desk.stop();
  });

  test('covered whole by another window, the pet draws nothing; a window that leaves a strip of it does not hide it', async () => {
    const home = await onboardedHome();
    desk.homes.push(home);
    const { page } = await desk.start(home);
    const win = await windowRect(page);
    const visibility = () => page.evaluate(() => document.visibilityState);
    const covers = [];
    try {
      covers.push(await startCoverWindow({ x: win.x, y: win.y, width: win.width - 4, height: win.height }));
      // Nothing must change here: a grace period, not a wait for an outcome.
      await sleep(1500);
      assert.equal(await visibility(), 'visible', 'a window that leaves a strip of the pet uncovered');
      covers.push(await startCoverWindow({ x: 0, y: 0, ...SCREEN }));
      await waitFor('the page to be hidden under the covering window', async () => (await visibility()) === 'hidden', 10000);
      covers.pop().stop();
      await waitFor('the page to show again once the window is gone', async () => (await visibility()) === 'visible', 10000);
    } finally {
      for (const cover of covers) cover.stop();
    }
    await desk.stop();
  });
});
