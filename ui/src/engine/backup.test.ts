import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { browserEngine } from './index';
import { BACKUP_PREFIX, scramble } from './backup';
import { STORAGE_KEY } from './state';
import { installFakeClock, storeState, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);

beforeEach(() => {
  localStorage.clear();
  installFakeClock(T0);
});
afterEach(uninstallFakes);

function base64OfText(text: string): string {
  return btoa(String.fromCharCode(...new TextEncoder().encode(text)));
}

// A backup text of the engine's shape around any record.
function engineText(record: unknown): string {
  const bytes = scramble(new TextEncoder().encode(JSON.stringify(record)));
  return BACKUP_PREFIX + btoa(String.fromCharCode(...bytes));
}

function message(i: number) {
  return { id: i, role: i % 2 ? 'assistant' : 'user', content: `line ${i} ✓`, emotion: 'idle', created_at: '' };
}

describe('engine backup', () => {
  it('round-trips preferences, profile, messages and habit scores through a reset', async () => {
    storeState(T0, (s) => {
      s.config.user_name = 'Dewi';
      s.config.language = 'en';
      s.config.onboarding_completed = true;
      s.profile.bond_level = 61;
      s.profile.conversation_count = 12;
      s.profile.level = 3;
      s.settings.width = 150;
      s.recent_messages = [message(1), message(2)];
      s.habit_scores = { coding: 4 };
    });
    const text = await browserEngine.exportLocalBackup();
    expect(text.startsWith('KIVORO_BACKUP::')).toBe(true);
    await browserEngine.resetLocalAccount();

    const restored = await browserEngine.importLocalBackup(text);
    expect(restored.config).toMatchObject({ user_name: 'Dewi', language: 'en', onboarding_completed: true });
    expect(restored.onboarding_needed).toBe(false);
    expect(restored.profile).toMatchObject({ bond_level: 61, conversation_count: 12, level: 3 });
    expect(restored.recent_messages.map((m) => m.content)).toEqual(['line 1 ✓', 'line 2 ✓']);
    expect(restored.settings.width).toBe(200);
    const saved = JSON.parse(localStorage.getItem(STORAGE_KEY)!);
    expect(saved.habit_scores).toEqual({ coding: 4 });
    expect(saved.play_window_count).toBe(0);
  });

  it('reads its text also without the prefix and with surrounding blanks', async () => {
    storeState(T0, (s) => {
      s.config.user_name = 'Budi';
    });
    const text = await browserEngine.exportLocalBackup();
    await browserEngine.resetLocalAccount();
    const restored = await browserEngine.importLocalBackup(`\n ${text.slice(BACKUP_PREFIX.length)} \n`);
    expect(restored.config.user_name).toBe('Budi');
  });

  it.each([
    ['an empty text', '', 'Backup kosong'],
    ['a blank text', '  \n ', 'Backup kosong'],
    ['another format version', engineText({ format: 'kivoro-backup-v2' }), 'Format backup tidak didukung'],
    ['a record without a format', engineText({ settings: {} }), 'Format backup tidak didukung'],
    ['a record that is not an object', engineText(7), 'Format backup tidak didukung'],
  ])('refuses %s with its own text', async (_name, raw, error) => {
    await expect(browserEngine.importLocalBackup(raw)).rejects.toThrow(error);
  });

  it.each([
    ['text that is not Base64', `${BACKUP_PREFIX}%%%`],
    ['Base64 of something that is not JSON after unscrambling', `${BACKUP_PREFIX}${btoa('\u0001\u0002\u0003')}`],
    [
      "the core's backup, a plain JSON envelope",
      `${BACKUP_PREFIX}${base64OfText(JSON.stringify({ format: 'kivoro-backup-v1', version: 1, nonce: 'AAAA', payload: 'QUJD', checksum: 'x' }))}`,
    ],
  ])('refuses %s with the web view\'s own error', async (_name, raw) => {
    const rejection = browserEngine.importLocalBackup(raw);
    await expect(rejection).rejects.toThrow();
    await expect(rejection).rejects.not.toThrow(/Backup kosong|Format backup/);
  });

  it('leaves the stored state untouched when an import fails', async () => {
    storeState(T0, (s) => {
      s.config.user_name = 'Sari';
    });
    const before = localStorage.getItem(STORAGE_KEY);
    await expect(browserEngine.importLocalBackup('KIVORO_BACKUP::!!')).rejects.toThrow();
    expect(localStorage.getItem(STORAGE_KEY)).toBe(before);
  });

  it('keeps the last 500 imported messages until the next message trims them to 24', async () => {
    const messages = Array.from({ length: 600 }, (_, i) => message(i));
    const restored = await browserEngine.importLocalBackup(
      engineText({ format: 'kivoro-backup-v1', messages, config: { onboarding_completed: true } }),
    );
    expect(restored.recent_messages).toHaveLength(500);
    expect(restored.recent_messages[0].content).toBe('line 100 ✓');
    await browserEngine.sendChatMessage('halo', []);
    const after = await browserEngine.bootstrapBexo();
    expect(after.recent_messages).toHaveLength(24);
    expect(after.recent_messages[0].content).toBe('line 578 ✓');
  });
});
