// Opens the built web UI in headless Chromium for browser-mode tests: the page server, a browser
// with a profile of its own in a temporary folder, and one page whose errors are collected.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { root, servePage, uiRequire } from './page_server.mjs';
import { bound } from '../bounds.mjs';

const puppeteer = uiRequire('puppeteer-core');

export const dist = process.env.KIVORO_UI_DIST ?? path.join(root, 'build-test', 'ui-dist');
const chromium = process.env.KIVORO_CHROMIUM ?? '/usr/bin/chromium';

// Resolves {server, browser, page, dir}; `dir` is the test's own temporary folder.
export async function openBrowserPage(prefix, { pageErrors, waitMs, viewport } = {}) {
  assert.ok(existsSync(path.join(dist, 'index.html')), `no built UI in ${dist}: run scripts/test.sh first`);
  const server = await servePage(dist);
  const dir = mkdtempSync(path.join(os.tmpdir(), prefix));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    // Chromium's own headless mode (the old one is gone from current Chromium).
    headless: 'new',
    timeout: bound(30000),
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${path.join(dir, 'profile')}`,
    ],
  });
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  if (waitMs) page.setDefaultTimeout(waitMs);
  if (pageErrors) page.on('pageerror', (error) => pageErrors.push(error.message));
  return { server, browser, page, dir };
}

export async function closeBrowserPage({ server, browser, dir }) {
  await browser?.close().catch(() => {});
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
}
