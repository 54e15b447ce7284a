// Typed access to the API the window shell injects into our own pages.

// What a listener receives: the event's name, the listener's id and the JSON payload.
export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export interface KivoroShell {
  invoke<T>(name: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, cb: (event: ShellEvent<T>) => void): Promise<() => void>;
  // How the shell wants the page drawn: "low-power" without a GPU, else "full".
  readonly renderPath?: string;
  // The build has a feed and an update key: only then is an update ever asked for.
  readonly updatesAvailable?: boolean;
  // Installed from the package: the package manager updates the app.
  readonly updatesFromPackage?: boolean;
  // What the desktop does not allow the window: "wayland", "shortcut-taken" or empty.
  readonly desktopNotice?: string;
}

declare global {
  interface Window {
    __KIVORO_SHELL__?: KivoroShell;
  }
}

export const VOICE_SHORTCUT_PRESSED = 'poddo://voice-shortcut-pressed';
export const VOICE_SHORTCUT_RELEASED = 'poddo://voice-shortcut-released';
// The window stopped moving (sent a moment after its last move).
export const WINDOW_MOVED = 'kivoro://window-moved';
// The pointer came within the watched margin of the window (true) or left it (false).
export const POINTER_NEAR = 'kivoro://pointer-near';
// Files were dropped on the window: {type: "drop", paths, position}.
export const DRAG_DROP = 'kivoro://drag-drop';

function injected(): unknown {
  if (typeof window === 'undefined') return undefined;
  return (window as { __KIVORO_SHELL__?: unknown }).__KIVORO_SHELL__;
}

// A null or an object without invoke is not a usable shell.
export function isShellPresent(): boolean {
  const api = injected();
  return (
    typeof api === 'object' &&
    api !== null &&
    typeof (api as { invoke?: unknown }).invoke === 'function'
  );
}

export function shell(): KivoroShell | null {
  return isShellPresent() ? (injected() as KivoroShell) : null;
}

// The shell's render path; "full" outside the shell or for any other value.
export function shellRenderPath(): 'full' | 'low-power' {
  return shell()?.renderPath === 'low-power' ? 'low-power' : 'full';
}

// Whether the shell can update the app; false outside the shell.
export function shellUpdatesAvailable(): boolean {
  return shell()?.updatesAvailable === true;
}

// Whether the package manager updates the app (installed from its package).
export function shellUpdatesFromPackage(): boolean {
  return shell()?.updatesFromPackage === true;
}

// Listens to a shell event until the returned stop is called (a listener that is set up only after
// the stop is removed at once); a failure to listen goes to `failed`.
export function listenUntilStopped<T>(
  s: KivoroShell,
  event: string,
  callback: (event: ShellEvent<T>) => void,
  failed: (error: unknown) => void,
): () => void {
  let active = true;
  let unlisten: (() => void) | null = null;
  s.listen<T>(event, (e) => {
    if (active) callback(e);
  }).then((stop) => {
    if (active) unlisten = stop;
    else stop();
  }, failed);
  return () => {
    active = false;
    unlisten?.();
  };
}

// What the desktop keeps from the window, to be told once: on native Wayland placement, staying
// on top, pass-through and Alt+Space; elsewhere Alt+Space held by another program.
export function shellDesktopNotice(): 'wayland' | 'shortcutTaken' | null {
  const value = shell()?.desktopNotice;
  if (value === 'wayland') return 'wayland';
  if (value === 'shortcut-taken') return 'shortcutTaken';
  return null;
}

// The one road to the shell: its invoke, or a rejection when there is no shell.
export function invokeShell<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  const api = shell();
  if (!api) return Promise.reject(new Error('shell is not available'));
  return api.invoke<T>(name, args);
}
