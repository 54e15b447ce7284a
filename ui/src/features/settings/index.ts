export { accountFlows } from './accountFlows';
