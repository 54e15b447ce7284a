export { reactionsPort, reactionTimers } from './reactionsPort';
export * from './lines';
export * from './tapLines';
export * from './dragLines';
export * from './idleLines';
export * from './longOnlineLines';
export * from './randomActionLines';
export * from './performanceLines';
export * from './activityEndLines';
