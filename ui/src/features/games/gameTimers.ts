// The periodic work of the games (challenges, the leaderboard): none yet.
import type { TimerHandlers } from '../../controller/contracts';

export const gameTimers: TimerHandlers = {};
