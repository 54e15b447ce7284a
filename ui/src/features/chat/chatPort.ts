// The chat flow: a turn through the core and the performance intents of texts.
import type { ChatPort } from '../../controller/contracts';
import { sendChatTurn } from './chatTurn';
import { detectPerformanceIntent } from './performanceIntent';
import { resumePendingTurn } from './resumeTurn';

export const chatPort: ChatPort = {
  sendChatTurn: (api, text, attachments, options) => sendChatTurn(api, text, attachments, options),
  addChatAttachments: async () => {},
  addDroppedPaths: async () => {},
  detectPerformanceIntent,
  resumePendingTurn,
};
