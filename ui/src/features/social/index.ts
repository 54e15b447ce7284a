export { FriendChatScope } from './FriendChatScope';
export { LeaderboardView } from './LeaderboardView';
export { SocialOverlay } from './SocialOverlay';
