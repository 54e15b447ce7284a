export { soundPort, speechPort } from './speechPlayback';
