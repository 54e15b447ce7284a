export { soundPort, speechPort } from './speechPort';
