export { accountFlows, accountFlowsWith } from './accountFlows';
export { default as SettingsScreen } from './SettingsScreen';
