// The cloud client's browser storage keys and its random installation texts.
import { pageStorage, readStored, removeStored, writeStored } from '../../types/pageStorage';

export const KEYS = {
  session: 'kivoro-cloud-session-v1',
  account: 'kivoro-cloud-account-v1',
  email: 'kivoro-cloud-email-v1',
  emailSeed: 'kivoro-cloud-email-seed-v1',
  clientId: 'kivoro-cloud-client-id-v1',
  lastMessageId: 'kivoro-cloud-sync-last-message-id',
  signedOut: 'kivoro-cloud-signed-out-v1',
  analyticsClientId: 'kivoro-analytics-client-id',
  analyticsSessionId: 'kivoro-analytics-session-id',
} as const;

const ALPHABET = 'abcdefghijklmnopqrstuvwxyz0123456789';

export const readKey = (key: string): string | null => readStored(key);

export function writeKey(key: string, value: string): void {
  writeStored(key, value, pageStorage(), (error) => console.warn('Cloud storage write failed', error));
}

export const removeKey = (key: string): void => removeStored(key);

export function randomText(length: number): string {
  let out = '';
  for (let i = 0; i < length; i += 1) out += ALPHABET[Math.floor(Math.random() * ALPHABET.length)];
  return out;
}

// The stored text when it is not blank; else a new one, stored.
export function storedRandom(key: string, length: number): string {
  const current = readKey(key);
  if (current && current.trim() !== '') return current;
  const made = randomText(length);
  writeKey(key, made);
  return made;
}
