// The engine's own backup text: "KIVORO_BACKUP::" and the Base64 of a scrambled JSON record.
// It shares the prefix with the core's backup but not the envelope, so neither reads the other.
import { isoAt } from './clock';
import type { BrowserEngineState } from './state';

export const BACKUP_PREFIX = 'KIVORO_BACKUP::';
export const BACKUP_FORMAT = 'kivoro-backup-v1';

const SCRAMBLE_SEED = 'kivoro:browser:backup:seed';
const POSITION_MULTIPLIER = 73;
const POSITION_MODULUS = 251;

export class BackupError extends Error {}

// Exclusive-or with the seed text and a byte from the position; applying it twice undoes it.
export function scramble(bytes: Uint8Array): Uint8Array {
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; i += 1) {
    const position = (i * POSITION_MULTIPLIER) % POSITION_MODULUS;
    out[i] = bytes[i] ^ SCRAMBLE_SEED.charCodeAt(i % SCRAMBLE_SEED.length) ^ position;
  }
  return out;
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export interface BackupRecord {
  format: string;
  created_at: string;
  settings: unknown;
  config: unknown;
  profile: unknown;
  messages: unknown;
  habit_scores: unknown;
}

export function encodeBackup(state: BrowserEngineState, nowMs: number): string {
  const record: BackupRecord = {
    format: BACKUP_FORMAT,
    created_at: isoAt(nowMs),
    settings: state.settings,
    config: state.config,
    profile: state.profile,
    messages: state.recent_messages,
    habit_scores: state.habit_scores,
  };
  const bytes = new TextEncoder().encode(JSON.stringify(record));
  return BACKUP_PREFIX + toBase64(scramble(bytes));
}

// Throws "Backup kosong" for a blank text, the web view's own error for text that is not
// Base64 or not JSON, and "Format backup tidak didukung" for another format.
export function decodeBackup(raw: string): Record<string, unknown> {
  const text = typeof raw === 'string' ? raw.trim() : '';
  if (text === '') throw new BackupError('Backup kosong');
  const body = text.startsWith(BACKUP_PREFIX) ? text.slice(BACKUP_PREFIX.length) : text;
  const json = new TextDecoder().decode(scramble(fromBase64(body)));
  const record: unknown = JSON.parse(json);
  if (
    typeof record !== 'object' ||
    record === null ||
    (record as { format?: unknown }).format !== BACKUP_FORMAT
  ) {
    throw new BackupError('Format backup tidak didukung');
  }
  return record as Record<string, unknown>;
}
