// Launch at login through the shell's autostart plugin; loaded on first use.
import { shell } from '../shell/shell';

function api() {
  const s = shell();
  if (!s) throw new Error('shell is not available');
  return s;
}

export async function isEnabled(): Promise<boolean> {
  return (await api().invoke<unknown>('plugin:autostart|is_enabled')) === true;
}

export async function enable(): Promise<void> {
  await api().invoke('plugin:autostart|enable');
}

export async function disable(): Promise<void> {
  await api().invoke('plugin:autostart|disable');
}
