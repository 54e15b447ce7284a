// The cloud account: the implicit account made from the local profile or an account with user
// name and password, its stored session, and the account operations.
import type { CloudAuthState } from '../../controller/contracts';
import { isRecord } from '../../types/guards';
import { cloudRequest, httpStatusOf, replyData } from './cloudRequest';
import { isCloudConfigured } from './cloudSettings';
import { KEYS, readKey, removeKey, storedRandom, writeKey } from './cloudStorage';
import { NAME_CHARS, positiveWhole, textIn } from './replyFields';
import { type CloudSession, readRawSession, removeSession, sessionStoreUsable, writeSession } from './sessionStore';
import { languageOf } from '../../types/language';

export interface CloudPreferences {
  language?: string | null;
  user_name?: string | null;
}

export interface AccountRecord {
  mode: 'password' | 'legacy';
  username: string | null;
}

export const EMAIL_DOMAIN = 'users.kivoro.invalid';
const EMAIL_CHARS = 254;
const USERNAME_PATTERN = /^[a-z0-9_.]{3,24}$/;

export class CloudCodeError extends Error {}

export function normalizeUsername(name: unknown): string {
  return typeof name === 'string' ? name.trim().toLowerCase() : '';
}

export function validUsername(name: string): boolean {
  return USERNAME_PATTERN.test(name);
}

// A user name the service sent: lower-cased, and only when it is a valid one.
function serviceUsername(name: unknown): string | null {
  const n = normalizeUsername(name);
  return validUsername(n) ? n : null;
}

// The session token of a reply: visible ASCII only (it travels in a header), 16 to 4,096
// characters; anything else is no token.
const TOKEN_PATTERN = /^[\x21-\x7e]{16,4096}$/;
function issuedToken(sessionRecord: Record<string, unknown> | null): string {
  const token = typeof sessionRecord?.token === 'string' ? sessionRecord.token.trim() : '';
  return TOKEN_PATTERN.test(token) ? token : '';
}

export function clientId(): string {
  return storedRandom(KEYS.clientId, 18);
}

export function readAccount(): AccountRecord | null {
  const raw = readKey(KEYS.account);
  if (!raw) return null;
  try {
    const parsed: unknown = JSON.parse(raw);
    if (!isRecord(parsed) || (parsed.mode !== 'password' && parsed.mode !== 'legacy')) return null;
    const username = normalizeUsername(parsed.username);
    return { mode: parsed.mode, username: username === '' ? null : username };
  } catch {
    return null;
  }
}

function writeAccount(account: AccountRecord): void {
  writeKey(KEYS.account, JSON.stringify(account));
}

// The implicit account's e-mail: stored once, never changed by a new user name.
export function implicitEmail(preferences: CloudPreferences | null): string {
  const stored = readKey(KEYS.email);
  if (stored && stored.trim() !== '') return stored;
  const name = (preferences?.user_name ?? '').trim() || 'Kivoro User';
  let local = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '.')
    .replace(/^\.+|\.+$/g, '')
    .slice(0, 40);
  if (local === '') local = 'kivoro.user';
  const email = `${local}.${storedRandom(KEYS.emailSeed, 12)}@${EMAIL_DOMAIN}`;
  writeKey(KEYS.email, email);
  return email;
}

// The stored session when it is valid (see the rules of the session record).
export async function validSession(preferences: CloudPreferences | null = null): Promise<CloudSession | null> {
  const raw = await readRawSession();
  if (!raw) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!isRecord(parsed)) return null;
  const userId = positiveWhole(parsed.userId);
  const token = typeof parsed.token === 'string' ? parsed.token.trim() : '';
  const client = typeof parsed.clientId === 'string' ? parsed.clientId : '';
  if (userId === null || token.length < 16 || client.trim() === '') return null;
  const email = typeof parsed.email === 'string' && parsed.email !== '' ? parsed.email : null;
  const account = readAccount();
  if (account?.mode !== 'password' && preferences && email) {
    if (email.toLowerCase() !== implicitEmail(preferences).toLowerCase()) return null;
  }
  const username = typeof parsed.username === 'string' && parsed.username.trim() !== '' ? parsed.username.trim().toLowerCase() : null;
  return { userId, token, clientId: client, email, username };
}

// The stored session when its user id and token are usable (no e-mail test).
export async function plainSession(): Promise<CloudSession | null> {
  const raw = await readRawSession();
  if (!raw) return null;
  try {
    const parsed: unknown = JSON.parse(raw);
    if (!isRecord(parsed)) return null;
    const userId = positiveWhole(parsed.userId);
    const token = typeof parsed.token === 'string' ? parsed.token.trim() : '';
    return userId !== null && token.length >= 16 ? { userId, token, clientId: String(parsed.clientId ?? '') } : null;
  } catch {
    return null;
  }
}

export function signedOut(): boolean {
  return readKey(KEYS.signedOut) === '1';
}

export async function ensureCloudSession(preferences: CloudPreferences | null): Promise<CloudSession> {
  const existing = await validSession(preferences);
  if (existing) return existing;
  const account = readAccount();
  if ((account?.mode === 'password' && account.username) || signedOut()) throw new CloudCodeError('cloud_auth_required');
  // Inside the shell an implicit session is made only when the credential store can keep it.
  if (!(await sessionStoreUsable())) throw new CloudCodeError('cloud_auth_required');
  const name = (preferences?.user_name ?? '').trim() || 'Kivoro User';
  const email = implicitEmail(preferences);
  const id = clientId();
  const reply = await cloudRequest('/v1/users/upsert', {
    method: 'POST',
    body: {
      name,
      email,
      preferred_language: preferences?.language,
      user_alias: (preferences?.user_name ?? '').trim() || name,
      client_id: id,
    },
  });
  const data = replyData(reply);
  const sessionRecord = data && isRecord(data.session) ? data.session : null;
  const token = issuedToken(sessionRecord);
  const userId = positiveWhole(sessionRecord?.user_id) ?? positiveWhole(data?.id);
  if (!data || data.id === undefined || !token || userId === null) throw new CloudCodeError('cloud_sync_user_upsert_failed');
  const session: CloudSession = { userId, token, email, username: serviceUsername(data.username), clientId: id };
  if (!(await writeSession(session))) throw new CloudCodeError('cloud_auth_required');
  writeAccount({ mode: 'legacy', username: null });
  return session;
}

export async function cloudAccountStatus(preferences: CloudPreferences | null = null): Promise<CloudAuthState> {
  const session = await validSession(preferences);
  const account = readAccount();
  return {
    authenticated: session !== null,
    mode: account?.mode ?? null,
    username: session?.username ?? account?.username ?? null,
    user_id: session?.userId ?? null,
  };
}

export async function checkUsernameAvailable(username: string): Promise<{ ok: boolean; available: boolean; username: string }> {
  const name = normalizeUsername(username);
  const refused = { ok: false, available: false, username: name };
  if (!isCloudConfigured() || !validUsername(name)) return refused;
  try {
    const reply = await cloudRequest(`/v1/auth/username-available?username=${encodeURIComponent(name)}`);
    const data = isRecord(reply.data) ? reply.data : {};
    return {
      ok: reply.ok === true,
      available: data.available === true,
      username: serviceUsername(data.username) ?? name,
    };
  } catch {
    return refused;
  }
}

export type AuthResult =
  | { ok: true; username: string; language?: string; user_name?: string | null }
  | { ok: false; code: string };

function authCode(error: unknown): string {
  const status = httpStatusOf(error);
  if (status === 401) return 'invalid_credentials';
  if (status === 409) return 'username_taken';
  if (status === 400) return 'validation_error';
  return 'auth_failed';
}

async function keepPasswordSession(data: Record<string, unknown>, username: string, id: string): Promise<boolean> {
  const sessionRecord = isRecord(data.session) ? data.session : null;
  const token = issuedToken(sessionRecord);
  const userId = positiveWhole(sessionRecord?.user_id) ?? positiveWhole(data.id);
  if (data.id === undefined || token === '' || userId === null) return false;
  const email = textIn(data.email, EMAIL_CHARS);
  const kept = await writeSession({ userId, token, email, username, clientId: id });
  if (kept) {
    writeAccount({ mode: 'password', username });
    removeKey(KEYS.signedOut);
  }
  return kept;
}

function preflight(username: string, password: string): string | null {
  if (!isCloudConfigured()) return 'cloud_not_configured';
  if (!validUsername(username)) return 'invalid_username';
  if (typeof password !== 'string' || password.length < 8) return 'invalid_password';
  return null;
}

export async function registerCloudAccount(form: { username: string; password: string; language?: string | null; name?: string | null; user_alias?: string | null }): Promise<AuthResult> {
  const username = normalizeUsername(form.username);
  const refused = preflight(username, form.password);
  if (refused) return { ok: false, code: refused };
  const id = clientId();
  try {
    const reply = await cloudRequest('/v1/auth/register', {
      method: 'POST',
      body: {
        username,
        password: form.password,
        preferred_language: languageOf(form.language),
        name: (form.name ?? '').trim() || username,
        user_alias: (form.user_alias ?? '').trim() || null,
        client_id: id,
      },
    });
    const data = replyData(reply);
    if (!data) return { ok: false, code: 'auth_failed' };
    if (!(await keepPasswordSession(data, username, id))) return { ok: false, code: 'auth_failed' };
    return { ok: true, username };
  } catch (error) {
    return { ok: false, code: authCode(error) };
  }
}

export async function loginCloudAccount(form: { username: string; password: string }): Promise<AuthResult> {
  const asked = normalizeUsername(form.username);
  const refused = preflight(asked, form.password);
  if (refused) return { ok: false, code: refused };
  const id = clientId();
  try {
    const reply = await cloudRequest('/v1/auth/login', { method: 'POST', body: { username: asked, password: form.password, client_id: id } });
    const data = replyData(reply);
    if (!data) return { ok: false, code: 'invalid_credentials' };
    const username = serviceUsername(data.username) ?? asked;
    const sessionRecord = isRecord(data.session) ? data.session : null;
    if (data.id === undefined || issuedToken(sessionRecord) === '') return { ok: false, code: 'invalid_credentials' };
    if (!(await keepPasswordSession(data, username, id))) return { ok: false, code: 'auth_failed' };
    return {
      ok: true,
      username,
      language: languageOf(typeof data.preferred_language === 'string' ? data.preferred_language : null),
      user_name: textIn(data.user_alias, NAME_CHARS) ?? textIn(data.name, NAME_CHARS),
    };
  } catch (error) {
    return { ok: false, code: authCode(error) };
  }
}

function forgetAccount(): void {
  removeKey(KEYS.account);
}

// Signs out; no implicit account is made again until the user signs in or starts over.
export async function logoutCloudAccount(preferences: CloudPreferences | null): Promise<void> {
  const session = isCloudConfigured() ? await validSession(preferences) : null;
  if (session) {
    try {
      await cloudRequest('/v1/auth/logout', { method: 'POST', body: {} }, session);
    } catch {
      // the local sign-out happens anyway
    }
  }
  await removeSession();
  forgetAccount();
  writeKey(KEYS.signedOut, '1');
}

// Success only when the cloud confirms the deletion; the local session, account and last pushed
// id go in every case. Starting over allows an implicit account again.
export async function resetCloudAccount(preferences: CloudPreferences | null): Promise<{ ok: boolean; code?: string }> {
  const session = isCloudConfigured() ? await validSession(preferences) : null;
  let result: { ok: boolean; code?: string } = { ok: true };
  if (session) {
    try {
      const reply = await cloudRequest('/v1/auth/reset-account', { method: 'POST', body: {} }, session);
      if (reply.ok !== true) result = { ok: false, code: typeof reply.error === 'string' && reply.error ? reply.error : 'reset_failed' };
    } catch (error) {
      const status = httpStatusOf(error);
      if (status === 401) result = { ok: false, code: 'auth_invalid' };
      else if (status !== null) result = { ok: false, code: 'transport_error' };
      else result = { ok: false, code: 'reset_failed' };
    }
  }
  await removeSession();
  forgetAccount();
  removeKey(KEYS.lastMessageId);
  if (result.ok) removeKey(KEYS.signedOut);
  else writeKey(KEYS.signedOut, '1');
  return result;
}
