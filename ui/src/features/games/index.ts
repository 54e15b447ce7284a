export { gameTimers } from './gameTimers';
export { challengeFlow } from './challengeFlow';
export { default as MiniGameCenter } from './MiniGameCenter';
export { generateChatChallenge, judgeChallengeAnswer, isChallengeSkip, normalizeAnswerText, type ChatChallenge } from './chatChallenge';
