// The port of the chat turn and its attachments.
import type { ChatAttachmentInput } from '../../types/records';
import type { ControllerApi, SendOptions } from './controllerApi';

export interface ChatPort {
  sendChatTurn(api: ControllerApi, text: string, attachments: ChatAttachmentInput[], options: SendOptions): Promise<void>;
  addChatAttachments(api: ControllerApi, files: File[]): Promise<void>;
  // The paths of a drop on the shell's window.
  addDroppedPaths(api: ControllerApi, paths: readonly unknown[]): Promise<void>;
  detectPerformanceIntent(text: string): string | null;
}
