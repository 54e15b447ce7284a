export { voicePort } from './voiceTurn';
