// The cloud port: the client's operations bound to the controller's state, the account and
// update flows for the settings screen and the panel, and the controller's cloud timers.
import type { ActionResult, CloudPort, ControllerApi, TimerHandlers } from '../../controller/contracts';
import { updatePreferences } from '../../bridge/core';
import { t, type Bilingual } from '../../types/language';
import { petNameOf } from '../../types/names';
import { preferencesArgs } from '../../types/preferences';
import { checkUsernameAvailable, loginCloudAccount, logoutCloudAccount, registerCloudAccount, resetCloudAccount } from './account';
import { cloudPull, cloudPush, refreshAccountStatus, refreshFeatureFlags, refreshLeaderboard, applyPulledState, schedulePush } from './cloudFlows';
import { isCloudConfigured } from './cloudSettings';
import { cloudStatus, patchCloudStatus, subscribeCloudStatus } from './cloudStatus';
import { pullCloudState, trackAiUsage } from './cloudSync';
import * as social from './social';
import { sendUsageEvent, submitFeedback } from './telemetry';
import { automaticUpdateCheck, checkAppUpdate } from './updateFlow';

const ACCOUNT_ERRORS: Record<string, Bilingual<string>> = {
  username_taken: { id: 'Username sudah dipakai. Coba yang lain ya.', en: 'Username is already taken. Please use another one.' },
  invalid_credentials: { id: 'Username atau password salah.', en: 'Invalid username or password.' },
  invalid_username: { id: 'Username harus 3-24 karakter (huruf/angka/titik/underscore).', en: 'Username must be 3-24 chars (letters/numbers/dot/underscore).' },
  invalid_password: { id: 'Password minimal 8 karakter.', en: 'Password must be at least 8 characters.' },
  cloud_not_configured: {
    id: 'Cloud belum dikonfigurasi. Atur dulu pengaturan cloud saat build (alamat dan API key cloud).',
    en: 'Cloud is not configured yet. Set the build-time cloud settings (cloud address and API key) first.',
  },
  validation_error: { id: 'Input akun tidak valid.', en: 'Account input is not valid.' },
};

export function accountErrorText(code: string, language: string): string {
  const pair = ACCOUNT_ERRORS[code] ?? { id: 'Gagal autentikasi akun. Coba lagi sebentar lagi.', en: 'Failed to authenticate account. Please try again shortly.' };
  return t(pair, language);
}

// One sign-in flow at a time; the settings screen shows the busy state.
async function withAuthBusy(run: () => Promise<ActionResult>): Promise<ActionResult> {
  if (cloudStatus().authBusy) return { ok: false, message: '' };
  patchCloudStatus({ authBusy: true });
  try {
    return await run();
  } finally {
    patchCloudStatus({ authBusy: false });
  }
}

async function afterSignIn(api: ControllerApi): Promise<void> {
  await refreshAccountStatus(api);
  await cloudRestore(api);
  const s = api.state();
  if (s.settings && s.profile) {
    await cloudPush(api);
    await refreshLeaderboard(api);
  }
}

async function register(api: ControllerApi, form: { username: string; password: string }): Promise<ActionResult> {
  const c = api.state().config;
  return withAuthBusy(async () => {
    const check = await checkUsernameAvailable(form.username);
    if (check.ok && !check.available) return { ok: false, message: accountErrorText('username_taken', c.language) };
    const name = (c.user_name ?? '').trim();
    const result = await registerCloudAccount({ username: form.username, password: form.password, language: c.language, name: name || form.username, user_alias: name || null });
    if (!result.ok) return { ok: false, message: accountErrorText(result.code, c.language) };
    await afterSignIn(api);
    return { ok: true, message: t({ id: `Akun @${result.username} berhasil dibuat.`, en: `Account @${result.username} created successfully.` }, c.language) };
  });
}

async function login(api: ControllerApi, form: { username: string; password: string }): Promise<ActionResult> {
  const c = api.state().config;
  return withAuthBusy(async () => {
    const result = await loginCloudAccount(form);
    if (!result.ok) return { ok: false, message: accountErrorText(result.code, c.language) };
    if (result.user_name && !(c.user_name ?? '').trim()) api.setConfig({ ...api.state().config, user_name: result.user_name });
    await afterSignIn(api);
    return { ok: true, message: t({ id: `Berhasil login sebagai @${result.username}.`, en: `Logged in successfully as @${result.username}.` }, c.language) };
  });
}

function logout(api: ControllerApi): Promise<ActionResult> {
  return withAuthBusy(async () => {
    await logoutCloudAccount(api.state().config);
    await refreshAccountStatus(api);
    return { ok: true, message: t({ id: 'Akun cloud sudah logout.', en: 'Cloud account logged out.' }, api.state().config) };
  });
}

// Feedback, one at a time, with its usage event.
let feedbackRunning = false;
async function feedback(api: ControllerApi, input: { category: string; message: string }): Promise<boolean> {
  if (feedbackRunning) return false;
  feedbackRunning = true;
  try {
    const c = api.state().config;
    const p = api.state().profile;
    const ok = await submitFeedback({
      user_name: c.user_name,
      companion_name: petNameOf(c),
      language: c.language,
      category: input.category,
      message: input.message,
      app_version: 'kivoro-desktop',
      metadata: { mood: p?.mood ?? 'idle', days_alive: p?.days_alive ?? 1, bond_level: p?.bond_level ?? 0, level: p?.level ?? 1 },
    });
    api.track(ok ? 'feedback_submitted' : 'feedback_submit_failed', { category: input.category });
    return ok;
  } catch (error) {
    console.warn('Failed to submit user feedback', error);
    api.track('feedback_submit_failed', { category: input.category });
    return false;
  } finally {
    feedbackRunning = false;
  }
}

const prefs = (api: ControllerApi) => api.state().config;

export const cloudPort: CloudPort = {
  isConfigured: isCloudConfigured,
  pullState: (api, preferences) => pullCloudState(preferences ?? prefs(api)),
  sendUsageEvent: (event) => void sendUsageEvent(event),

  status: cloudStatus,
  subscribe: subscribeCloudStatus,
  refreshAccountStatus,
  register,
  login,
  logout,
  resetCloud: async (api) => {
    const result = await resetCloudAccount(prefs(api));
    await refreshAccountStatus(api);
    return result;
  },
  checkUpdate: (api, manual) => checkAppUpdate(api, manual),
  refreshLeaderboard,
  schedulePush,
  clearShown: () => patchCloudStatus({ featureFlags: null, leaderboard: [], patchNotes: [] }),
  trackAiUsage: (api, usage) => trackAiUsage(prefs(api), usage),
  submitFeedback: feedback,
  account: { checkUsernameAvailable, registerCloudAccount, loginCloudAccount },
  social: {
    pingPresence: (api, input) => social.pingPresence(prefs(api), input),
    fetchSocialSnapshot: (api, input) => social.fetchSocialSnapshot(prefs(api), input),
    postSocialActivity: (api, input) => social.postSocialActivity(prefs(api), input),
    sendFriendRequest: (api, target) => social.sendFriendRequest(prefs(api), target),
    acceptFriendRequest: (api, id) => social.acceptFriendRequest(prefs(api), id),
    rejectFriendRequest: (api, id) => social.rejectFriendRequest(prefs(api), id),
    removeFriend: (api, id) => social.removeFriend(prefs(api), id),
    loadFriendChat: (api, id, input) => social.loadFriendChat(prefs(api), id, input),
    sendFriendChatMessage: (api, id, text, attachments) => social.sendFriendChatMessage(prefs(api), id, text, attachments),
  },
};

// The cloud restore after a sign-in or onboarding: the pulled state merged and the
// preferences stored.
export async function cloudRestore(api: ControllerApi): Promise<void> {
  if (!isCloudConfigured()) return;
  if (!(await applyPulledState(api, 'Cloud auth profile sync fallback to in-memory merge'))) return;
  try {
    await updatePreferences(preferencesArgs(api.state().config));
  } catch (error) {
    console.warn('Cloud auth restore persisted in memory only', error);
  }
}

// The controller's cloud timers: flags, leaderboard, pull, periodic push, update check.
export const cloudTimers: TimerHandlers = {
  featureFlags: (api) => void refreshFeatureFlags(api),
  leaderboard: (api) => void refreshLeaderboard(api),
  cloudPull: (api) => void cloudPull(api),
  cloudPush: (api) => void cloudPush(api, true),
  updateCheck: (api) => automaticUpdateCheck(api),
};
