export { addChatAttachments } from './addAttachments';
export { addDroppedPaths } from './shellDrop';
