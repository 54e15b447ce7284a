import { describe, expect, it } from 'vitest';

import { loadBackupFile } from './backupFile';

describe('loadBackupFile', () => {
  const refused = (text: string) => async () => {
    throw new Error(text);
  };
  const neverLoaded = async () => {
    throw new Error('a refused file was loaded');
  };

  it.each([
    ['en', "forbidden path: /home/kim/.ssh/id (a hidden place or the app's own data)", "For safety, I do not read hidden files or Kivoro's own data. Please choose another file."],
    ['id', 'forbidden path: /home/kim/copy.kivoro (a file with more than one hard link)', 'Demi keamanan, aku tidak membaca file yang punya nama lain (hard link) di tempat lain. Pilih file lain ya.'],
    ['en', 'forbidden path: /home/kim/env.kivoro (a system file, not a document)', 'For safety, I do not read system files (such as /proc, /sys or /dev). Please choose another file.'],
    ['id', 'forbidden path: /home/kim/env.kivoro (a system file, not a document)', 'Demi keamanan, aku tidak membaca file sistem (seperti /proc, /sys atau /dev). Pilih file lain ya.'],
    // Any other failure is told as the shell says it.
    ['en', 'failed to read file: /home/kim/gone.kivoro', 'failed to read file: /home/kim/gone.kivoro'],
  ])('tells in %s why the chosen file was not read: %s', async (language, shellText, message) => {
    expect(await loadBackupFile(language, refused(shellText), neverLoaded)).toEqual({ ok: false, message });
  });
});
