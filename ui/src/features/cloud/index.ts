export { accountErrorText, cloudPort, cloudRestore, cloudTimers } from './cloudPort';
export { schedulePush } from './cloudFlows';
export { setCloudSettings } from './cloudSettings';
