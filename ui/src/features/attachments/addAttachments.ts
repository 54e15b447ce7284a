// Files picked or dropped become the message's attachments, within the limits; the bubble says
// what was added and the first problem. A file is read only once the limits have let it in.
import type { ControllerApi } from '../../controller/contracts';
import { ATTACHMENTS_PER_MESSAGE, formatByteSize } from '../../types/attachments';
import { t } from '../../types/language';
import type { ChatAttachmentInput } from '../../types/records';
import { admitFile, admitState, admitted, problemBubbleMs, problemText, type PickedFile, type Problem } from './attachmentRules';
import { readAttachment } from './readAttachment';

// A file known by its name, size and type, whose content is fetched only when it is taken.
export interface PendingFile extends PickedFile {
  open(): Promise<File>;
}

// The free slots of the message, or null (after the "full" bubble) when there are none.
export function freeSlots(api: ControllerApi): number | null {
  const s = api.state();
  const free = ATTACHMENTS_PER_MESSAGE - s.attachments.length;
  if (free > 0) return free;
  api.showBubble(problemText({ kind: 'full' }, s.config.language), 3_200);
  return null;
}

// Admits and reads `pending` (already cut to the free slots) after the problems found so far.
// With `reasonFirst`, a call that added nothing shows its first reason other than "skipped".
export async function addPendingFiles(
  api: ControllerApi,
  pending: PendingFile[],
  problems: Problem[],
  options: { random?: () => number; reasonFirst?: boolean } = {},
): Promise<void> {
  const random = options.random ?? Math.random;
  const language = api.state().config.language;
  const state = admitState(api.state().attachments);
  const added: ChatAttachmentInput[] = [];
  for (const item of pending) {
    const verdict = admitFile(item, state);
    if ('problem' in verdict) {
      problems.push(verdict.problem);
      continue;
    }
    try {
      const file = await item.open();
      // The file may have changed since its size was seen.
      const again = admitFile(file, state);
      if ('problem' in again) {
        problems.push(again.problem);
        continue;
      }
      added.push(await readAttachment(file, again.kind, Date.now(), random));
      admitted(state, file, again.kind);
    } catch (error) {
      console.warn('Failed to read attachment', error);
      problems.push({ kind: 'unreadable', name: item.name });
    }
  }
  if (added.length > 0) {
    api.setAttachments([...api.state().attachments, ...added].slice(0, ATTACHMENTS_PER_MESSAGE));
    const list = added.map((a) => `${a.name} (${formatByteSize(a.size_bytes)})`).join(', ');
    api.showBubble(`${t({ id: 'Lampiran siap: ', en: 'Attachments ready: ' }, language)}${list}`, 5_200);
  }
  const shown = added.length === 0 && options.reasonFirst ? (problems.find((p) => p.kind !== 'skipped') ?? problems[0]) : problems[0];
  if (shown) api.showBubble(problemText(shown, language), problemBubbleMs(shown));
}

export async function addChatAttachments(api: ControllerApi, files: File[], random: () => number = Math.random): Promise<void> {
  const s = api.state();
  if (s.sending || s.onboarding || files.length === 0) return;
  const free = freeSlots(api);
  if (free === null) return;
  api.setAttachmentsBusy(true);
  try {
    const problems: Problem[] = files.length > free ? [{ kind: 'skipped' }] : [];
    const pending = files.slice(0, free).map((file) => ({ name: file.name, size: file.size, type: file.type, open: () => Promise.resolve(file) }));
    await addPendingFiles(api, pending, problems, { random });
  } finally {
    api.setAttachmentsBusy(false);
  }
}
