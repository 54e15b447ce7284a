// The backup file step of the onboarding and the settings screens: the file choice and its size
// limit, then the load, whose thrown error becomes a failed result.
import { t } from '../types/language';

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
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
}
