// Where the cloud session record lives: inside the shell in the platform's credential store
// (with a copy in memory), else in browser storage. Inside the shell the session never goes to
// browser storage: a record found there is moved into the store and removed, and a store that
// cannot be used means no session.
import { invokeShell, isShellPresent } from '../../shell/shell';
import { KEYS, readKey, removeKey, writeKey } from './cloudStorage';

export interface CloudSession {
  userId: number;
  token: string;
  clientId: string;
  email?: string | null;
  username?: string | null;
}

const NAME = KEYS.session;
let memory: { raw: string | null } | null = null;

// Forgets the memory copy (tests, a new page).
export function resetSessionMemory(): void {
  memory = null;
}

async function storeGet(): Promise<string | null> {
  const value = await invokeShell<unknown>('plugin:credentials|get', { name: NAME });
  return typeof value === 'string' ? value : null;
}

export async function readRawSession(): Promise<string | null> {
  if (!isShellPresent()) return readKey(NAME);
  if (memory) return memory.raw;
  const legacy = readKey(NAME);
  if (legacy !== null) {
    removeKey(NAME);
    try {
      await invokeShell('plugin:credentials|set', { name: NAME, value: legacy });
    } catch (error) {
      console.warn('Cloud session could not be moved into the credential store', error);
    }
  }
  try {
    const raw = await storeGet();
    memory = { raw };
    return raw;
  } catch (error) {
    console.warn('Credential store unavailable: not signed in', error);
    return null;
  }
}

// Whether the session could be kept.
export async function writeSession(session: CloudSession): Promise<boolean> {
  const raw = JSON.stringify(session);
  if (!isShellPresent()) {
    writeKey(NAME, raw);
    return true;
  }
  try {
    await invokeShell('plugin:credentials|set', { name: NAME, value: raw });
    memory = { raw };
    return true;
  } catch (error) {
    console.warn('Credential store unavailable: the session was not kept', error);
    memory = { raw: null };
    return false;
  }
}

export async function removeSession(): Promise<void> {
  if (!isShellPresent()) {
    removeKey(NAME);
    return;
  }
  memory = { raw: null };
  removeKey(NAME);
  try {
    await invokeShell('plugin:credentials|delete', { name: NAME });
  } catch (error) {
    console.warn('Credential store unavailable: the session could not be removed', error);
  }
}

// Inside the shell: whether the store answers at all (an implicit account is only made when it
// can be kept).
export async function sessionStoreUsable(): Promise<boolean> {
  if (!isShellPresent()) return true;
  try {
    await storeGet();
    return true;
  } catch {
    return false;
  }
}
