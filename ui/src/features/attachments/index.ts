export { addChatAttachments } from './addAttachments';
