// The features' periodic work on the controller's timer table.
import { LIFE_TIMERS } from '../lifeTimers';
import { usePeriodic } from '../timers';
import type { ControllerCore } from './useControllerCore';

export function useLifeTimers(core: ControllerCore): void {
  const { api, ports, snapshot } = core;
  // The table is fixed, so the hooks keep their order from render to render.
  for (const timer of LIFE_TIMERS) {
    const handler = ports.timers[timer.name];
    usePeriodic(handler !== undefined && timer.runsWhile(snapshot), timer.periodMs, timer.immediate, () => handler?.(api));
  }
}
