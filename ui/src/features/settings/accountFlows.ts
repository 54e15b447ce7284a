// The settings screen's account flows: backup export and import, and the account reset. Each
// resolves to {ok, message}; the export and the import never run two at a time.
import * as bridge from '../../bridge/core';
import { confirmDialog, downloadText, saveFileDialog, writeChosenFile } from '../../bridge/dialog';
import { applyBootstrapPayload, type ActionResult, type ControllerApi, type FlowsPort } from '../../controller/contracts';
import { normalizeUiEmotion } from '../../types/emotions';
import { pickText } from '../../types/language';

export const BACKUP_LIMIT_BYTES = 25_165_824;

const two = (n: number) => String(n).padStart(2, '0');

// "kivoro-backup-YYYYMMDD-HHMMSS.kivoro" in local time.
export function backupFileName(at: Date): string {
  const date = `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}`;
  const time = `${two(at.getHours())}${two(at.getMinutes())}${two(at.getSeconds())}`;
  return `kivoro-backup-${date}-${time}.kivoro`;
}

const failure = (message: string): ActionResult => ({ ok: false, message });
let backupRunning = false;
let resetRunning = false;

async function exportBackup(api: ControllerApi): Promise<ActionResult> {
  if (backupRunning) return failure('Backup is still in progress.');
  backupRunning = true;
  try {
    const text = await bridge.exportLocalBackup();
    if (typeof text !== 'string' || text.trim() === '') throw new Error('empty backup');
    const name = backupFileName(new Date());
    const s = api.state();
    if (!s.inShell) {
      downloadText(name, text);
      return { ok: true, message: 'Backup downloaded. Choose destination folder in your browser/device prompt.' };
    }
    const path = await saveFileDialog({
      title: pickText(s.config, 'Simpan Backup Kivoro', 'Save Kivoro Backup'),
      defaultPath: name,
      filters: [{ name: 'Kivoro Backup', extensions: ['kivoro'] }],
    });
    if (path === null) return failure('Backup save was canceled.');
    await writeChosenFile(path, text);
    api.track('backup_exported');
    return { ok: true, message: `Backup saved successfully to:\n${path}` };
  } catch (error) {
    console.error('Failed to export backup', error);
    api.track('backup_export_failed');
    return failure('Failed to save backup. Please try again.');
  } finally {
    backupRunning = false;
  }
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

async function importBackup(api: ControllerApi, file: File): Promise<ActionResult> {
  if (backupRunning) return failure('Restore is still in progress.');
  if (file.size > BACKUP_LIMIT_BYTES) return failure('Backup file is too large (max 24 MB).');
  backupRunning = true;
  try {
    const payload = await bridge.importLocalBackup(await file.text());
    applyBootstrapPayload(api, payload);
    api.windowPlaced();
    api.setEmotion(normalizeUiEmotion(payload.profile.mood));
    api.setInput('');
    api.setAttachments([]);
    api.track('backup_imported', { messages: payload.recent_messages.length, days_alive: payload.profile.days_alive });
    return {
      ok: true,
      message: pickText(
        payload.config,
        'Backup berhasil dimuat. Progress dan memori sudah dipulihkan.',
        'Backup loaded successfully. Progress and memory have been restored.',
      ),
    };
  } catch (error) {
    console.error('Failed to import backup', error);
    api.track('backup_import_failed');
    // The core's own reason follows the fixed text so the user knows what was wrong.
    const reason = errorText(error);
    const fixed = 'Failed to load backup. Please make sure this is a valid Kivoro backup file.';
    return failure(reason ? `${fixed}\n${reason}` : fixed);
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
  if (resetRunning || s.loading) return failure('Account reset is already in progress.');
  resetRunning = true;
  try {
    const confirmed = await confirmDialog(
      pickText(
        s.config,
        'Reset account akan menghapus data lokal dan cloud akun ini. Lanjutkan?',
        'Reset account will delete this account local and cloud data. Continue?',
      ),
      'Reset Account',
    );
    if (!confirmed) return failure('Account reset canceled.');
    if (cloud?.isConfigured() && cloud.status().account.authenticated) {
      const result = await cloud.resetCloud(api);
      if (!result.ok) {
        api.track('account_reset_failed', { stage: 'cloud', code: result.code || 'unknown' });
        return failure('Failed to reset cloud data. Please try again shortly.');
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
      return {
        ok: true,
        message: pickText(payload.config, 'Reset akun selesai. Yuk mulai lagi dari onboarding.', 'Account reset complete. Let us start again from onboarding.'),
      };
    } catch (error) {
      console.error('Failed to reset account', error);
      api.track('account_reset_failed', { stage: 'local' });
      return failure('Failed to reset account. Please try again shortly.');
    }
  } finally {
    resetRunning = false;
  }
}

export function accountFlowsWith(cloud?: CloudReset): Pick<FlowsPort, 'exportBackup' | 'importBackup' | 'resetAccount'> {
  return { exportBackup, importBackup, resetAccount: (api) => resetAccount(api, cloud) };
}

export const accountFlows = accountFlowsWith();
