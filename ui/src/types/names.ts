// The names the pet uses: its own and the user's, with their fallbacks.
import { t } from './language';
import type { AppConfig } from './records';

const trimmed = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

// The pet's name until the user gives it one.
export const DEFAULT_PET_NAME = 'Kivoro';

export function petNameOf(prefs: Pick<AppConfig, 'poddo_name'> | null | undefined): string {
  const name = trimmed(prefs?.poddo_name);
  return name === '' ? DEFAULT_PET_NAME : name;
}

// `user_name` when set, else "teman" / "friend".
export function userNameOf(prefs: Pick<AppConfig, 'user_name' | 'language'> | null | undefined): string {
  const name = trimmed(prefs?.user_name);
  if (name !== '') return name;
  return t({ id: 'teman', en: 'friend' }, prefs);
}
