// Value normalisers of the stored preferences and the pet's numbers.
import { clamp, isFiniteNumber } from '../types/numbers';
import { DEFAULT_PET_NAME } from '../types/names';
import { takeChars } from '../types/text';
import { DEFAULT_VOICE_PROFILE, isVoiceProfile } from '../types/voices';

function trimmedOrNull(value: unknown, max: number): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : takeChars(trimmed, max);
}

export function normalizeUserAbout(value: unknown): string | null {
  return trimmedOrNull(value, 280);
}

export function normalizeUserName(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

export function normalizePoddoName(value: unknown): string {
  const trimmed = typeof value === 'string' ? value.trim() : '';
  if (trimmed === '' || trimmed.toLowerCase() === 'poddo') return DEFAULT_PET_NAME;
  return takeChars(trimmed, 36);
}

export function normalizeVoiceProfile(value: unknown): string {
  if (isVoiceProfile(value)) return value;
  return value === 'calm' ? 'robot_f2' : DEFAULT_VOICE_PROFILE;
}

const PERSONALITY_ALIASES = new Map<unknown, string>([
  ['work', 'work'],
  ['heart', 'heart'],
  ['focused', 'work'],
  ['playful', 'heart'],
  ['supportive', 'heart'],
]);

export function normalizePersonalityStyle(value: unknown): string {
  return PERSONALITY_ALIASES.get(value) ?? 'balance';
}

export function normalizeCommunicationStyle(value: unknown): string {
  return value === 'formal' || value === 'slang' ? value : 'casual';
}

export function normalizeDeviceId(value: unknown): string | null {
  return trimmedOrNull(value, 240);
}

// Rounds halves upward, then clamps; a value that is not a finite number gives `fallback`.
export function roundClamp(value: unknown, low: number, high: number, fallback: number): number {
  return isFiniteNumber(value) ? clamp(Math.round(value), low, high) : fallback;
}

export function normalizeBond(value: unknown): number {
  return roundClamp(value, 0, 100, 0);
}
