export { default as Panel } from './CompanionPanel';
