// Launch at login through the shell's autostart plugin; loaded on first use.
import { invokeShell } from '../shell/shell';

export async function isEnabled(): Promise<boolean> {
  return (await invokeShell<unknown>('plugin:autostart|is_enabled')) === true;
}

export async function enable(): Promise<void> {
  await invokeShell('plugin:autostart|enable');
}

export async function disable(): Promise<void> {
  await invokeShell('plugin:autostart|disable');
}
