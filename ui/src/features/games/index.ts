export { gameTimers } from './gameTimers';
