export { accountFlows } from './accountFlows';
export { default as SettingsScreen } from './SettingsScreen';
