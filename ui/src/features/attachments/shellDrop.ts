// Files dropped on the shell's window arrive as paths: each is read through the shell, and the
// readable ones become attachments.
import type { ControllerApi } from '../../controller/contracts';
import { invokeShell } from '../../shell/shell';
import { addChatAttachments } from './addAttachments';
import { droppedFileName, droppedFileType, droppedPaths } from './droppedPaths';

const UNREADABLE_DROP_MS = 3_600;
const UNREADABLE_DROP = 'Drag-drop file detected, but could not be read. Try dropping again or use the Attach button.';

// A dropped file's bytes (the shell sends them as Base64 text).
export async function readDroppedFile(path: string): Promise<Uint8Array<ArrayBuffer>> {
  const text = await invokeShell<unknown>('plugin:fs|read_file', { path });
  if (typeof text !== 'string') throw new Error('unexpected answer for a dropped file');
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export async function addDroppedPaths(
  api: ControllerApi,
  rawPaths: readonly unknown[],
  read: (path: string) => Promise<Uint8Array<ArrayBuffer>> = readDroppedFile,
): Promise<void> {
  const files: File[] = [];
  for (const path of droppedPaths(rawPaths)) {
    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = await read(path);
    } catch (error) {
      console.warn('Failed to read dropped file', error);
      continue;
    }
    if (bytes.length === 0) continue;
    const name = droppedFileName(path);
    files.push(new File([bytes], name, { type: droppedFileType(name) }));
  }
  if (files.length > 0) await addChatAttachments(api, files);
  else api.showBubble(UNREADABLE_DROP, UNREADABLE_DROP_MS);
}
