export { voicePort } from './voicePort';
