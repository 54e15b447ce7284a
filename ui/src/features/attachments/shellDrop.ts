// Files dropped on the shell's window arrive as paths. Only as many as there are free slots are
// looked at; each one's size is asked of the shell and checked against the limits, and only a
// file the limits let in is read.
import type { ControllerApi } from '../../controller/contracts';
import { invokeShell } from '../../shell/shell';
import { grantRefusalOf } from '../../types/grantRefusal';
import { addPendingFiles, freeSlots, type PendingFile } from './addAttachments';
import type { Problem } from './attachmentRules';
import { droppedFileName, droppedFileType, droppedPaths } from './droppedPaths';

// What the shell tells of a dropped file: its size, and its bytes.
export interface DroppedFiles {
  size(path: string): Promise<number>;
  read(path: string): Promise<Uint8Array<ArrayBuffer>>;
}

// The Base64 text the shell sends, as bytes.
function bytesOf(text: unknown): Uint8Array<ArrayBuffer> {
  if (typeof text !== 'string') throw new Error('unexpected answer for a dropped file');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export const shellDroppedFiles: DroppedFiles = {
  async size(path) {
    const info = await invokeShell<{ size?: unknown } | null>('plugin:fs|stat', { path });
    const size = info?.size;
    if (typeof size !== 'number' || !Number.isFinite(size) || size < 0) throw new Error('unexpected answer for a dropped file');
    return size;
  },
  read: async (path) => bytesOf(await invokeShell<unknown>('plugin:fs|read_file', { path })),
};

const DROP_REFUSALS = { protected: 'dropProtected', linked: 'dropLinked', system: 'dropSystem' } as const;

// The shell's refusal texts, as the problem a person is told.
function refusalOf(error: unknown): Problem {
  const refusal = grantRefusalOf(error);
  return { kind: refusal ? DROP_REFUSALS[refusal] : 'dropUnreadable' };
}

export async function addDroppedPaths(api: ControllerApi, rawPaths: readonly unknown[], files: DroppedFiles = shellDroppedFiles): Promise<void> {
  const s = api.state();
  if (s.sending || s.onboarding) return;
  const paths = droppedPaths(rawPaths);
  const free = freeSlots(api);
  if (free === null) return;
  api.setAttachmentsBusy(true);
  try {
    const problems: Problem[] = paths.length > free ? [{ kind: 'skipped' }] : [];
    const pending: PendingFile[] = [];
    for (const path of paths.slice(0, free)) {
      let size: number;
      try {
        size = await files.size(path);
      } catch (error) {
        console.warn('Failed to read dropped file', error);
        problems.push(refusalOf(error));
        continue;
      }
      if (size === 0) {
        problems.push({ kind: 'dropUnreadable' });
        continue;
      }
      const name = droppedFileName(path);
      const type = droppedFileType(name);
      pending.push({ name, size, type, open: async () => new File([await files.read(path)], name, { type }) });
    }
    if (paths.length === 0) problems.push({ kind: 'dropUnreadable' });
    await addPendingFiles(api, pending, problems, { reasonFirst: true });
  } finally {
    api.setAttachmentsBusy(false);
  }
}
