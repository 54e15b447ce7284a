// The manual update check's notice ends whatever the check finds.
import { afterEach, describe, expect, it } from 'vitest';
import type { ControllerApi } from '../../controller/contracts';
import type { KivoroShell } from '../../shell/shell';
import { defaultAppConfig } from '../../types/defaults';
import { cloudStatus, patchCloudStatus } from './cloudStatus';
import { checkAppUpdate, UPDATE_INSTALLING_KEY } from './updateFlow';

function installShell(found: { version: string } | null, calls: string[]) {
  window.__KIVORO_SHELL__ = {
    updatesAvailable: true,
    invoke: async (name: string) => {
      calls.push(name);
      if (name === 'plugin:updater|check') return found;
      if (name === 'plugin:app|version') return '1.0.0';
      return null;
    },
    listen: async () => () => {},
  } as unknown as KivoroShell;
}

const api = { state: () => ({ config: { ...defaultAppConfig(), language: 'en' } }), showBubble: () => {}, playSound: () => {} } as unknown as ControllerApi;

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
