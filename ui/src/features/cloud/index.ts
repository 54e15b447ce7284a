export { accountErrorText, cloudPort, cloudTimers } from './cloudPort';
export { schedulePush } from './cloudFlows';
export { setCloudSettings } from './cloudSettings';
