export { chatPort } from './chatPort';
