// The backup file step of the onboarding and the settings screens: the file choice and its size
// limit, then the load, whose thrown error becomes a failed result.
import { grantRefusalOf, type GrantRefusal } from '../types/grantRefusal';
import { t, type Bilingual } from '../types/language';

export const BACKUP_LIMIT_BYTES = 25_165_824;

const BACKUP_ACCEPT = '.kivoro,.kvbk,.txt,application/octet-stream,text/plain';

export interface BackupPick {
  title: string;
  accept: string;
  filters: Array<{ name: string; extensions: string[] }>;
  maxBytes: number;
}

export interface BackupResult {
  ok: boolean;
  message: string;
}

function backupPick(language: string): BackupPick {
  return {
    title: t({ id: 'Pilih Backup Kivoro', en: 'Choose Kivoro Backup' }, language),
    accept: BACKUP_ACCEPT,
    filters: [{ name: 'Kivoro Backup', extensions: ['kivoro', 'kvbk', 'txt'] }],
    maxBytes: BACKUP_LIMIT_BYTES,
  };
}

// What the person is told when the shell does not hand out the chosen file.
const REFUSAL_TEXTS: Record<GrantRefusal, Bilingual<string>> = {
  protected: {
    id: 'Demi keamanan, aku tidak membaca file tersembunyi atau data Kivoro sendiri. Pilih file lain ya.',
    en: "For safety, I do not read hidden files or Kivoro's own data. Please choose another file.",
  },
  linked: {
    id: 'Demi keamanan, aku tidak membaca file yang punya nama lain (hard link) di tempat lain. Pilih file lain ya.',
    en: 'For safety, I do not read a file that has another name (a hard link) elsewhere. Please choose another file.',
  },
  system: {
    id: 'Demi keamanan, aku tidak membaca file sistem (seperti /proc, /sys atau /dev). Pilih file lain ya.',
    en: 'For safety, I do not read system files (such as /proc, /sys or /dev). Please choose another file.',
  },
};

// Null when no file was chosen.
export async function loadBackupFile(
  language: string,
  pick: (options: BackupPick) => Promise<File | null>,
  load: (file: File) => Promise<BackupResult>,
): Promise<BackupResult | null> {
  try {
    const file = await pick(backupPick(language));
    return file ? await load(file) : null;
  } catch (error) {
    const refusal = grantRefusalOf(error);
    if (refusal) return { ok: false, message: t(REFUSAL_TEXTS[refusal], language) };
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
}
