// The settings screen's account flows: backup export and import, and the account reset. Each
// resolves to {ok, message}; the export and the import never run two at a time.
import * as bridge from '../../bridge/core';
import { confirmDialog, downloadText, saveFileDialog, writeChosenFile } from '../../bridge/dialog';
import { BACKUP_LIMIT_BYTES } from '../../components/backupFile';
import { applyBootstrapPayload, type ActionResult, type ControllerApi, type FlowsPort } from '../../controller/contracts';
import { normalizeUiEmotion } from '../../types/emotions';
import { fill, t, type Bilingual, type LanguageSource } from '../../types/language';

const two = (n: number) => String(n).padStart(2, '0');

// "kivoro-backup-YYYYMMDD-HHMMSS.kivoro" in local time.
export function backupFileName(at: Date): string {
  const date = `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}`;
  const time = `${two(at.getHours())}${two(at.getMinutes())}${two(at.getSeconds())}`;
  return `kivoro-backup-${date}-${time}.kivoro`;
}

// The results of the flows, Indonesian first; {path} is the chosen file.
export const BACKUP_TEXTS = {
  backupRunning: { id: 'Backup masih berjalan.', en: 'Backup is still in progress.' },
  restoreRunning: { id: 'Pemulihan masih berjalan.', en: 'Restore is still in progress.' },
  tooLarge: { id: 'File backup terlalu besar (maks 24 MB).', en: 'Backup file is too large (max 24 MB).' },
  saveCanceled: { id: 'Penyimpanan backup dibatalkan.', en: 'Backup save was canceled.' },
  saved: { id: 'Backup berhasil disimpan ke:\n{path}', en: 'Backup saved successfully to:\n{path}' },
  downloaded: {
    id: 'Backup sudah diunduh. Pilih folder tujuan di prompt browser/perangkat kamu.',
    en: 'Backup downloaded. Choose destination folder in your browser/device prompt.',
  },
  saveFailed: { id: 'Gagal menyimpan backup. Coba lagi ya.', en: 'Failed to save backup. Please try again.' },
  loaded: { id: 'Backup berhasil dimuat. Progress dan memori sudah dipulihkan.', en: 'Backup loaded successfully. Progress and memory have been restored.' },
  loadFailed: {
    id: 'Gagal memuat backup. Pastikan ini file backup Kivoro yang valid.',
    en: 'Failed to load backup. Please make sure this is a valid Kivoro backup file.',
  },
  resetRunning: { id: 'Reset akun sedang berjalan.', en: 'Account reset is already in progress.' },
  resetCanceled: { id: 'Reset akun dibatalkan.', en: 'Account reset canceled.' },
  resetCloudFailed: { id: 'Gagal mereset data cloud. Coba lagi sebentar lagi.', en: 'Failed to reset cloud data. Please try again shortly.' },
  resetFailed: { id: 'Gagal mereset akun. Coba lagi sebentar lagi.', en: 'Failed to reset account. Please try again shortly.' },
  resetDone: { id: 'Reset akun selesai. Yuk mulai lagi dari onboarding.', en: 'Account reset complete. Let us start again from onboarding.' },
} as const satisfies Record<string, Bilingual<string>>;

type BackupText = keyof typeof BACKUP_TEXTS;
const say = (language: LanguageSource, key: BackupText) => t(BACKUP_TEXTS[key], language);
const failure = (language: LanguageSource, key: BackupText): ActionResult => ({ ok: false, message: say(language, key) });
let backupRunning = false;
let resetRunning = false;

async function exportBackup(api: ControllerApi): Promise<ActionResult> {
  const lang = api.state().config;
  if (backupRunning) return failure(lang, 'backupRunning');
  backupRunning = true;
  try {
    const text = await bridge.exportLocalBackup();
    if (typeof text !== 'string' || text.trim() === '') throw new Error('empty backup');
    const name = backupFileName(new Date());
    const s = api.state();
    if (!s.inShell) {
      downloadText(name, text);
      return { ok: true, message: say(lang, 'downloaded') };
    }
    const path = await saveFileDialog({
      title: t({ id: 'Simpan Backup Kivoro', en: 'Save Kivoro Backup' }, s.config),
      defaultPath: name,
      filters: [{ name: 'Kivoro Backup', extensions: ['kivoro'] }],
    });
    if (path === null) return failure(lang, 'saveCanceled');
    await writeChosenFile(path, text);
    api.track('backup_exported');
    return { ok: true, message: fill(say(lang, 'saved'), { path }) };
  } catch (error) {
    console.error('Failed to export backup', error);
    api.track('backup_export_failed');
    return failure(lang, 'saveFailed');
  } finally {
    backupRunning = false;
  }
}

async function importBackup(api: ControllerApi, file: File): Promise<ActionResult> {
  const lang = api.state().config;
  if (backupRunning) return failure(lang, 'restoreRunning');
  if (file.size > BACKUP_LIMIT_BYTES) return failure(lang, 'tooLarge');
  backupRunning = true;
  try {
    const payload = await bridge.importLocalBackup(await file.text());
    applyBootstrapPayload(api, payload);
    api.windowPlaced();
    api.setEmotion(normalizeUiEmotion(payload.profile.mood));
    api.setInput('');
    api.setAttachments([]);
    api.track('backup_imported', { messages: payload.recent_messages.length, days_alive: payload.profile.days_alive });
    return { ok: true, message: say(payload.config, 'loaded') };
  } catch (error) {
    console.error('Failed to import backup', error);
    api.track('backup_import_failed');
    return failure(lang, 'loadFailed');
  } finally {
    backupRunning = false;
  }
}

// The cloud half of the reset, run first when the cloud is configured and signed in.
export interface CloudReset {
  isConfigured(): boolean;
  status(): { account: { authenticated: boolean } };
  resetCloud(api: ControllerApi): Promise<{ ok: boolean; code?: string }>;
  refreshAccountStatus(api: ControllerApi): Promise<void>;
  // Drops the flags, the leaderboard and the patch notes shown.
  clearShown(): void;
}

async function resetAccount(api: ControllerApi, cloud?: CloudReset): Promise<ActionResult> {
  const s = api.state();
  if (resetRunning || s.loading) return failure(s.config, 'resetRunning');
  resetRunning = true;
  try {
    const confirmed = await confirmDialog(
      t(
        {
          id: 'Reset account akan menghapus data lokal dan cloud akun ini. Lanjutkan?',
          en: 'Reset account will delete this account local and cloud data. Continue?',
        },
        s.config,
      ),
      t({ id: 'Reset Akun', en: 'Reset Account' }, s.config),
    );
    if (!confirmed) return failure(s.config, 'resetCanceled');
    if (cloud?.isConfigured() && cloud.status().account.authenticated) {
      const result = await cloud.resetCloud(api);
      if (!result.ok) {
        api.track('account_reset_failed', { stage: 'cloud', code: result.code || 'unknown' });
        return failure(s.config, 'resetCloudFailed');
      }
    }
    try {
      const payload = await bridge.resetLocalAccount();
      const autoStart = s.inShell ? await bridge.readAutoStart() : false;
      applyBootstrapPayload(api, { ...payload, config: { ...payload.config, auto_start: autoStart } });
      api.setOnboardingNeeded(true);
      api.setPanelOpen(false);
      api.setEmotion('idle');
      api.setInput('');
      api.setAttachments([]);
      api.setBubbleText(null);
      api.setActivityLabel(null);
      api.setAlwaysOnMic(false);
      api.windowPlaced();
      if (cloud) {
        cloud.clearShown();
        await cloud.refreshAccountStatus(api);
      }
      api.track('account_reset_success');
      return { ok: true, message: say(payload.config, 'resetDone') };
    } catch (error) {
      console.error('Failed to reset account', error);
      api.track('account_reset_failed', { stage: 'local' });
      return failure(s.config, 'resetFailed');
    }
  } finally {
    resetRunning = false;
  }
}

export function accountFlowsWith(cloud?: CloudReset): Pick<FlowsPort, 'exportBackup' | 'importBackup' | 'resetAccount'> {
  return { exportBackup, importBackup, resetAccount: (api) => resetAccount(api, cloud) };
}

export const accountFlows = accountFlowsWith();
