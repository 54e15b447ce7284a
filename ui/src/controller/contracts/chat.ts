// The port of the chat turn and its attachments.
import type { ChatAttachmentInput } from '../../types/records';
import type { ControllerApi, SendOptions } from './controllerApi';

export interface ChatPort {
  sendChatTurn(api: ControllerApi, text: string, attachments: ChatAttachmentInput[], options: SendOptions): Promise<void>;
  addChatAttachments(api: ControllerApi, files: File[]): Promise<void>;
  // The paths of a drop on the shell's window.
  addDroppedPaths(api: ControllerApi, paths: readonly unknown[]): Promise<void>;
  detectPerformanceIntent(text: string): string | null;
  // After the start-up's payload: a turn an earlier load of the page sent and never heard back
  // about is pending again until its reply is stored.
  resumePendingTurn(api: ControllerApi): void;
}
