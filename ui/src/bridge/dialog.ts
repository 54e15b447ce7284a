// The native file dialogs and the confirmation dialog. Inside the shell a file is written or
// read only at the path its dialog just returned; in a plain browser the page's own file
// input, download and confirm stand in.
import { invokeShell, isShellPresent } from '../shell/shell';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title: string;
  defaultPath: string;
  filters: FileFilter[];
}

// The chosen path, or null when the dialog was cancelled.
export async function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  const path = await invokeShell<unknown>('plugin:dialog|save', { ...options });
  return typeof path === 'string' && path !== '' ? path : null;
}

// Writes the text at the path the last save dialog returned (the shell refuses any other).
export async function writeChosenFile(path: string, contents: string): Promise<void> {
  await invokeShell('plugin:fs|write_text_file', { path, contents });
}

// A text offered as a download (no shell).
export function downloadText(fileName: string, contents: string, type = 'application/octet-stream'): void {
  const url = URL.createObjectURL(new Blob([contents], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1_000);
}

// The shell's failure when the chosen file is over the size limit it was given:
// "file too large: <bytes>".
const FILE_TOO_LARGE = /file too large: (\d+)/;

// An unread stand-in for a file over the limit: it carries the size only, so the caller's own
// size check refuses it.
function unreadFile(name: string, bytes: number): File {
  const file = new File([], name);
  Object.defineProperty(file, 'size', { value: bytes });
  return file;
}

const baseName = (path: string) => path.split(/[\\/]/).pop() || path;

// One file chosen by the user: the shell's open dialog, else the page's file input. `maxBytes`
// is passed to the shell, which refuses a larger file without reading it.
export async function pickFile(options: { title: string; accept: string; filters: FileFilter[]; maxBytes: number }): Promise<File | null> {
  if (isShellPresent()) {
    const path = await invokeShell<unknown>('plugin:dialog|open', { title: options.title, filters: options.filters, multiple: false });
    if (typeof path !== 'string' || path === '') return null;
    try {
      const text = await invokeShell<string>('plugin:fs|read_text_file', { path, maxBytes: options.maxBytes });
      return new File([text], baseName(path), { type: 'text/plain' });
    } catch (error) {
      const found = FILE_TOO_LARGE.exec(String(error instanceof Error ? error.message : error));
      if (found) return unreadFile(baseName(path), Number(found[1]));
      throw error;
    }
  }
  return new Promise<File | null>((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = options.accept;
    input.style.display = 'none';
    input.addEventListener('change', () => {
      resolve(input.files?.[0] ?? null);
      input.remove();
    });
    input.addEventListener('cancel', () => {
      resolve(null);
      input.remove();
    });
    document.body.appendChild(input);
    input.click();
  });
}

// True when the user confirms.
export async function confirmDialog(message: string, title: string): Promise<boolean> {
  if (!isShellPresent()) return typeof window.confirm === 'function' ? window.confirm(message) : false;
  return (await invokeShell<unknown>('plugin:dialog|message', { message, title, kind: 'warning', buttons: 'OkCancel' })) === true;
}
