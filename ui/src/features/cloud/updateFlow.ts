// The self-update inside the shell: check, download and install (the shell verifies the signed
// archive), restart. Never two at a time; a version whose installation was started is not
// installed again by this client.
import type { ControllerApi } from '../../controller/contracts';
import { invokeShell, isShellPresent, shellUpdatesAvailable } from '../../shell/shell';
import { t, type Bilingual } from '../../types/language';
import { readKey, removeKey, writeKey } from './cloudStorage';
import { cloudStatus, patchCloudStatus } from './cloudStatus';

export const UPDATE_LAST_CHECK_KEY = 'kivoro-updater-last-check-v1';
export const UPDATE_INSTALLING_KEY = 'kivoro-updater-installing-version-v1';
export const UPDATE_CHECK_INTERVAL_MS = 1_800_000;
// The installed notice and bubble stay this long before the process restarts.
export const RESTART_AFTER_INSTALL_MS = 3_600;

// The shell refuses to replace a folder that holds anything of the person's, and names it.
const FOREIGN_ENTRY = /^the update was not installed: ([\s\S]+?) holds ([\s\S]+), which is not part of the release\./;

function failureNotice(error: unknown): Bilingual<string> {
  const found = FOREIGN_ENTRY.exec(String(error instanceof Error ? error.message : error));
  if (!found) return { id: 'Gagal mengecek update. Coba lagi sebentar lagi.', en: 'Failed to check update. Please try again shortly.' };
  const [, folder, entry] = found;
  return {
    id: `Update tidak dipasang: ${folder} berisi ${entry}, yang bukan bagian dari Kivoro. Pindahkan dari folder itu, atau update dengan membongkar rilis baru.`,
    en: `Update not installed: ${folder} holds ${entry}, which is not part of Kivoro. Move it out of that folder, or update by unpacking the new release.`,
  };
}

interface FoundUpdate {
  version: string;
  currentVersion?: string;
}

async function currentVersion(): Promise<string> {
  try {
    return String(await invokeShell<string>('plugin:app|version'));
  } catch {
    return '';
  }
}

export async function checkAppUpdate(api: ControllerApi, manual: boolean): Promise<void> {
  // One check at a time, shown in the status; a build without an update key asks for nothing: no
  // update could be installed.
  if (cloudStatus().updateChecking || !isShellPresent() || !shellUpdatesAvailable()) return;
  const lang = () => api.state().config;
  const notice = (text: Bilingual<string>) => patchCloudStatus({ updateNotice: t(text, lang()) });
  try {
    if (manual) notice({ id: 'Mengecek update terbaru...', en: 'Checking for latest update...' });
    patchCloudStatus({ updateChecking: true });
    const found = await invokeShell<FoundUpdate | null>('plugin:updater|check');
    if (!found || typeof found.version !== 'string') {
      const current = await currentVersion();
      patchCloudStatus({ latestVersion: current });
      if (manual) notice({ id: `Kamu sudah memakai versi terbaru (${current}).`, en: `You are already on the latest version (${current}).` });
      return;
    }
    const v = found.version;
    patchCloudStatus({ latestVersion: v });
    if (readKey(UPDATE_INSTALLING_KEY) === v) {
      // This client skips that version: a manual check ends without its "Checking" line.
      if (manual) patchCloudStatus({ updateNotice: null });
      return;
    }
    writeKey(UPDATE_INSTALLING_KEY, v);
    notice({ id: `Update ${v} ditemukan. Mengunduh dan memasang...`, en: `Update ${v} found. Downloading and installing...` });
    api.showBubble(t({ id: `Update Kivoro ${v} ditemukan. Memasang otomatis...`, en: `Kivoro ${v} update found. Installing automatically...` }, lang()), 6_200);
    api.playSound('receive');
    api.showBubble(t({ id: `Mengunduh update ${v}...`, en: `Downloading update ${v}...` }, lang()), 6_000);
    await invokeShell('plugin:updater|download_and_install');
    removeKey(UPDATE_INSTALLING_KEY);
    notice({ id: `Update ${v} terpasang. Aplikasi akan restart otomatis.`, en: `Update ${v} installed. App will restart automatically.` });
    api.showBubble(t({ id: 'Update terpasang. Kivoro akan restart sekarang.', en: 'Update installed. Kivoro will restart now.' }, lang()), 3_600);
    await new Promise((resolve) => setTimeout(resolve, RESTART_AFTER_INSTALL_MS));
    await invokeShell('plugin:process|restart');
  } catch (error) {
    console.warn('Failed to check/install updater', error);
    notice(failureNotice(error));
    removeKey(UPDATE_INSTALLING_KEY);
  } finally {
    patchCloudStatus({ updateChecking: false });
  }
}

// The automatic check: when the last one is missing, unreadable or older than the interval.
export function automaticUpdateCheck(api: ControllerApi, now = Date.now()): void {
  if (!shellUpdatesAvailable()) return;
  const last = Number(readKey(UPDATE_LAST_CHECK_KEY));
  if (Number.isFinite(last) && last > 0 && now - last < UPDATE_CHECK_INTERVAL_MS) return;
  writeKey(UPDATE_LAST_CHECK_KEY, String(now));
  void checkAppUpdate(api, false);
}

