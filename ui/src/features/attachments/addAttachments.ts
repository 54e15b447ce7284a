// Files picked or dropped become the message's attachments, within the limits; the bubble says
// what was added and the first problem.
import type { ControllerApi } from '../../controller/contracts';
import { ATTACHMENTS_PER_MESSAGE, formatByteSize } from '../../types/attachments';
import { t } from '../../types/language';
import type { ChatAttachmentInput } from '../../types/records';
import { admitFile, admitState, admitted, problemText, type Problem } from './attachmentRules';
import { readAttachment } from './readAttachment';

export async function addChatAttachments(api: ControllerApi, files: File[], random: () => number = Math.random): Promise<void> {
  const s = api.state();
  if (s.sending || s.onboarding || files.length === 0) return;
  const language = s.config.language;
  const held = s.attachments;
  const free = ATTACHMENTS_PER_MESSAGE - held.length;
  if (free <= 0) {
    api.showBubble(problemText({ kind: 'full' }, language), 3_200);
    return;
  }
  api.setAttachmentsBusy(true);
  try {
    const problems: Problem[] = [];
    if (files.length > free) problems.push({ kind: 'skipped' });
    const state = admitState(held);
    const added: ChatAttachmentInput[] = [];
    for (const file of files.slice(0, free)) {
      const verdict = admitFile(file, state);
      if ('problem' in verdict) {
        problems.push(verdict.problem);
        continue;
      }
      try {
        added.push(await readAttachment(file, verdict.kind, Date.now(), random));
        admitted(state, file, verdict.kind);
      } catch (error) {
        console.warn('Failed to read attachment', error);
        problems.push({ kind: 'unreadable', name: file.name });
      }
    }
    if (added.length > 0) {
      api.setAttachments([...api.state().attachments, ...added].slice(0, ATTACHMENTS_PER_MESSAGE));
      const list = added.map((a) => `${a.name} (${formatByteSize(a.size_bytes)})`).join(', ');
      api.showBubble(`${t({ id: 'Lampiran siap: ', en: 'Attachments ready: ' }, language)}${list}`, 5_200);
    }
    if (problems.length > 0) api.showBubble(problemText(problems[0], language), 4_400);
  } finally {
    api.setAttachmentsBusy(false);
  }
}
