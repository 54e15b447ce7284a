// Backup and reset results in the user's language; a refused import says only its own text.
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from '../../bridge/core';
import type { ControllerApi } from '../../controller/contracts';
import type { CoreTwins } from '../../types/commands';
import { defaultAppConfig } from '../../types/defaults';
import { accountFlows } from './accountFlows';

function fakeApi(language: string) {
  return new Proxy({ state: () => ({ loading: false, inShell: false, config: { ...defaultAppConfig(), language } }) } as Record<string, unknown>, {
    get: (t, k) => (k in t ? t[k as string] : () => {}),
  }) as unknown as ControllerApi;
}

const file = (text: string, size?: number) => {
  const f = new File([text], 'old.kivoro');
  if (size !== undefined) Object.defineProperty(f, 'size', { value: size });
  return f;
};

afterEach(() => {
  bridge.setTwinsForTesting(null);
  vi.restoreAllMocks();
});

describe('backup and reset results', () => {
  it.each([
    ['id', 'Gagal memuat backup. Pastikan ini file backup Kivoro yang valid.'],
    ['en', 'Failed to load backup. Please make sure this is a valid Kivoro backup file.'],
  ])('a refused import in "%s" is the fixed text alone, without the core\'s reason', async (language, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.setTwinsForTesting({ importLocalBackup: vi.fn(async () => Promise.reject(new Error('backup checksum mismatch'))) } as unknown as CoreTwins);
    expect(await accountFlows.importBackup(fakeApi(language), file('not a backup'))).toEqual({ ok: false, message: text });
  });

  it.each([
    ['id', 'File backup terlalu besar (maks 24 MB).', 'Reset akun dibatalkan.'],
    ['en', 'Backup file is too large (max 24 MB).', 'Account reset canceled.'],
  ])('an Indonesian or English user ("%s") reads a refused file and a declined reset in that language', async (language, tooLarge, canceled) => {
    const importLocalBackup = vi.fn();
    bridge.setTwinsForTesting({ importLocalBackup } as unknown as CoreTwins);
    expect(await accountFlows.importBackup(fakeApi(language), file('', 25_165_825))).toEqual({ ok: false, message: tooLarge });
    expect(importLocalBackup).not.toHaveBeenCalled();
    vi.spyOn(window, 'confirm').mockReturnValue(false);
    expect(await accountFlows.resetAccount(fakeApi(language))).toEqual({ ok: false, message: canceled });
  });
});
