export { gameTimers } from './gameTimers';
export { default as MiniGameCenter } from './MiniGameCenter';
export { generateChatChallenge, judgeChallengeAnswer, isChallengeSkip, normalizeAnswerText, type ChatChallenge } from './chatChallenge';
