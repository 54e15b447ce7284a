import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { SettingsScreenProps } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import SettingsScreen from './SettingsScreen';
import { newTestRoot } from '../../testing/render';

function props(over: Partial<SettingsScreenProps>): SettingsScreenProps {
  const base = {
    config: { ...defaultAppConfig(), language: 'en' },
    alwaysOnTop: true,
    alwaysListeningMic: false,
    characterScale: 1,
    ttsAvailable: false,
    sttAvailable: false,
    audioInputDevices: [],
    audioOutputDevices: [],
    audioInputDetectedCount: 0,
    audioOutputDetectedCount: 0,
    audioOutputSupported: false,
    featureFlags: null,
    patchNotes: [],
    appCurrentVersion: '1.0.0',
    appLatestVersion: null,
    appUpdateChecking: false,
    appUpdateNotice: null,
    networkOnline: true,
    cloudConfigured: false,
    cloudAuthState: { authenticated: false, mode: null, username: null, user_id: null },
    authBusy: false,
    backupBusy: false,
    resetAccountBusy: false,
    feedbackSubmitting: false,
    savingPreferences: false,
    onDone: () => {},
    // The switches' handlers: a spread copies only these own keys, not the proxy's fallback.
    onToggleAlwaysOnTop: () => {},
    onToggleMute: () => {},
    onToggleSoundEffects: () => {},
    onToggleAlwaysListeningMic: () => {},
  };
  return new Proxy({ ...base, ...over } as Record<string, unknown>, {
    get: (target, key) => (key in target ? target[key as string] : () => Promise.resolve(true)),
  }) as unknown as SettingsScreenProps;
}

async function render(p: SettingsScreenProps) {
  const view = newTestRoot();
  await act(async () => view.root.render(<SettingsScreen {...p} />));
  return { host: view.container, view, q: (id: string) => view.container.querySelector(`[data-testid="${id}"]`) as HTMLElement };
}

const choose = (el: HTMLElement, value: string) => {
  const select = el as HTMLSelectElement;
  const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')?.set;
  setter?.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
};

describe('SettingsScreen', () => {
  it('says "Changes saved" only when the core stored the change', async () => {
    const save = vi.fn().mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    const { q, view } = await render(props({ onChangePersonalityStyle: save }));
    await act(async () => choose(q('kivoro-settings-personality'), 'heart'));
    expect(save).toHaveBeenCalledWith('heart');
    expect(q('kivoro-settings-notice').textContent).toBe('Changes saved');
    await act(async () => choose(q('kivoro-settings-personality'), 'work'));
    expect(q('kivoro-settings-notice').textContent).toBe('Failed to save changes. Please try again shortly.');
    view.remove();
  });

  it('a name form shows its saving notice, then the result', async () => {
    let finish: (ok: boolean) => void = () => {};
    const save = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    const { q, view } = await render(props({ onSaveKivoroName: save }));
    const field = q('kivoro-settings-pet-name') as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, '  Nao ');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => q('kivoro-settings-pet-name-save').click());
    expect(save).toHaveBeenCalledWith('  Nao ');
    expect(q('kivoro-settings-notice').textContent).toBe('Saving Nao name...');
    await act(async () => finish(false));
    expect(q('kivoro-settings-notice').textContent).toBe('Failed to save changes. Please try again shortly.');
    view.remove();
  });

  it('a cancelled reset changes nothing and shows the reset result', async () => {
    const reset = vi.fn().mockResolvedValue({ ok: false, message: 'Account reset canceled.' });
    const { q, view } = await render(props({ onResetAccount: reset }));
    await act(async () => q('kivoro-settings-reset').click());
    expect(q('kivoro-settings-notice').textContent).toBe('Account reset canceled.');
    view.remove();
  });

  it('says when this build cannot update itself, or leaves it to the package manager, and offers no check', async () => {
    const fromPackage = {
      en: 'Kivoro was installed from its package: updates come through the system package manager (apt).',
      id: 'Kivoro dipasang dari paketnya: pembaruan datang lewat pengelola paket sistem (apt).',
    };
    for (const [unavailable, packaged, language, line, packageLine] of [
      [true, false, 'en', 'Updates are not available in this build: it was made without the key that checks new versions.', null],
      [true, false, 'id', 'Update tidak tersedia di build ini: build ini dibuat tanpa kunci untuk memeriksa versi baru.', null],
      [true, true, 'en', null, fromPackage.en],
      [true, true, 'id', null, fromPackage.id],
      [false, false, 'en', null, null],
    ] as const) {
      const { q, view } = await render(
        props({ appUpdatesUnavailable: unavailable, appUpdatesFromPackage: packaged, config: { ...defaultAppConfig(), language } }),
      );
      expect(q('kivoro-settings-updates-off')?.textContent ?? null).toBe(line);
      expect(q('kivoro-settings-updates-package')?.textContent ?? null).toBe(packageLine);
      expect((q('kivoro-settings-check-update') as HTMLButtonElement).disabled).toBe(unavailable);
      view.remove();
    }
  });

  it('shows the signed-out account section, disabled without a cloud', async () => {
    const { host, view } = await render(props({}));
    const account = host.querySelector('[data-testid="kivoro-settings-account"]') as HTMLElement;
    expect(account.textContent).toContain('Status: Not logged in');
    expect(account.textContent).toContain('Cloud is not enabled in this build, so progress stays on this computer. Use a backup to move it.');
    expect(account.textContent).not.toContain('KIVORO_');
    expect([...account.querySelectorAll('input, button')].every((el) => (el as HTMLButtonElement).disabled)).toBe(true);
    view.remove();
  });

  it('marks the chosen account mode, Login first, and moves the mark on a press', async () => {
    const { q, view } = await render(props({ cloudConfigured: true }));
    const shown = () => ['login', 'register'].map((m) => [q(`kivoro-settings-auth-${m}`).getAttribute('aria-pressed'), q(`kivoro-settings-auth-${m}`).className]);
    const [login, register] = shown();
    expect([login[0], register[0]]).toEqual(['true', 'false']);
    expect(login[1]).not.toBe(register[1]);
    await act(async () => q('kivoro-settings-auth-register').click());
    expect(shown()).toEqual([
      ['false', register[1]],
      ['true', login[1]],
    ]);
    view.remove();
  });
});
