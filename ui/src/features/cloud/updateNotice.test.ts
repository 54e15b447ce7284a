// The manual update check's notice ends whatever the check finds.
import { afterEach, describe, expect, it } from 'vitest';
import type { ControllerApi } from '../../controller/contracts';
import type { KivoroShell } from '../../shell/shell';
import { defaultAppConfig } from '../../types/defaults';
import { cloudStatus, patchCloudStatus } from './cloudStatus';
import { checkAppUpdate, UPDATE_INSTALLING_KEY } from './updateFlow';

function installShell(found: { version: string } | null, calls: string[], installError?: string) {
  window.__KIVORO_SHELL__ = {
    updatesAvailable: true,
    invoke: async (name: string) => {
      calls.push(name);
      if (name === 'plugin:updater|check') return found;
      if (name === 'plugin:updater|download_and_install' && installError) throw installError;
      if (name === 'plugin:app|version') return '1.0.0';
      return null;
    },
    listen: async () => () => {},
  } as unknown as KivoroShell;
}

const apiIn = (language: 'en' | 'id') =>
  ({ state: () => ({ config: { ...defaultAppConfig(), language } }), showBubble: () => {}, playSound: () => {} }) as unknown as ControllerApi;
const api = apiIn('en');

afterEach(() => {
  delete (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
  window.localStorage.clear();
  patchCloudStatus({ updateNotice: null, latestVersion: null, updateChecking: false });
});

describe('a manual update check', () => {
  it.each([
    ['finds nothing', null, 'You are already on the latest version (1.0.0).'],
    ['finds the version this client skips', { version: '1.2.0' }, null],
  ])('that %s ends without "Checking for latest update..."', async (_, found, notice) => {
    const calls: string[] = [];
    window.localStorage.setItem(UPDATE_INSTALLING_KEY, '1.2.0');
    installShell(found, calls);
    await checkAppUpdate(api, true);
    expect(cloudStatus().updateNotice).toBe(notice);
    expect(cloudStatus().updateChecking).toBe(false);
    expect(calls).not.toContain('plugin:updater|download_and_install');
  });
});

describe('an update the shell refuses', () => {
  const refusal = 'the update was not installed: /home/a/Downloads holds .env, which is not part of the release. Move it out of that folder, or update by unpacking the new release.';
  it.each([
    ['en', refusal, 'Update not installed: /home/a/Downloads holds .env, which is not part of Kivoro. Move it out of that folder, or update by unpacking the new release.'],
    ['id', refusal, 'Update tidak dipasang: /home/a/Downloads berisi .env, yang bukan bagian dari Kivoro. Pindahkan dari folder itu, atau update dengan membongkar rilis baru.'],
    ['en', 'update signature was made with another key', 'Failed to check update. Please try again shortly.'],
  ] as const)('in %s for "%s" says what to do', async (language, error, notice) => {
    const calls: string[] = [];
    installShell({ version: '1.2.0' }, calls, error);
    await checkAppUpdate(apiIn(language), false);
    expect(cloudStatus().updateNotice).toBe(notice);
    expect(window.localStorage.getItem(UPDATE_INSTALLING_KEY)).toBeNull();
    expect(calls).not.toContain('plugin:process|restart');
  });
});
