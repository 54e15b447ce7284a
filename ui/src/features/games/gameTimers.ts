// The periodic work of the games: the pet offers a chat challenge now and then.
import type { TimerHandlers } from '../../controller/contracts';
import { challengeFlow } from './challengeFlow';

export const gameTimers: TimerHandlers = { challenge: (api) => challengeFlow.spawn(api) };
