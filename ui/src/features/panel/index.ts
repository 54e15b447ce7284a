export { default as Panel } from './PanelPlaceholder';
