// The chat flow: a turn through the core; attachments and performance intents come later.
import type { ChatPort } from '../../controller/contracts';
import { sendChatTurn } from './chatTurn';

export const chatPort: ChatPort = {
  sendChatTurn,
  addChatAttachments: async () => {},
  detectPerformanceIntent: () => null,
};
