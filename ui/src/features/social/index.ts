export { LeaderboardView } from './LeaderboardView';
export { SocialOverlay } from './SocialOverlay';
