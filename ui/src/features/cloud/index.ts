export { cloudPort } from './cloudPort';
