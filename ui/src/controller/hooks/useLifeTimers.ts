// The features' periodic work on the controller's timer table. The pet's own life pauses while
// the window is hidden; a random move ends when something takes the pet over, and a change of
// the pet's activity is reported to the flows that care.
import { useEffect, useRef } from 'react';
import { LIFE_TIMERS } from '../lifeTimers';
import { exposeLifeTimers } from '../testHooks';
import { usePeriodics } from '../timers';
import type { ControllerCore } from './useControllerCore';
import { useDocumentVisible } from './useDocumentVisible';

export function useLifeTimers(core: ControllerCore): void {
  const { api, ports, snapshot } = core;
  const visible = useDocumentVisible();
  usePeriodics(
    LIFE_TIMERS.map((timer) => {
      const handler = ports.timers[timer.name];
      return {
        active: handler !== undefined && timer.runsWhile(snapshot) && (visible || !timer.life),
        periodMs: timer.periodMs,
        immediate: timer.immediate,
        fn: () => handler?.(api),
      };
    }),
  );

  useEffect(
    () =>
      exposeLifeTimers(
        LIFE_TIMERS.map((timer) => timer.name),
        (name) => ports.timers[name as keyof typeof ports.timers]?.(api),
      ),
    [api, ports],
  );

  useEffect(() => {
    if (!visible) ports.reactions.stopAll(api);
  }, [api, ports, visible]);

  const { loading, onboardingNeeded, moveKind, miniGameOpen, panelOpen, sending, listening, performanceKind } = core.state;
  const { activity, activityIdle } = core.derived;
  const taken = miniGameOpen || panelOpen || onboardingNeeded || sending || listening || performanceKind !== null || !activityIdle;
  useEffect(() => {
    if (moveKind !== null && taken) ports.reactions.cancelMove(api);
  }, [api, ports, moveKind, taken]);

  const seenActivity = useRef<string | null>(null);
  useEffect(() => {
    if (loading) return;
    const before = seenActivity.current;
    seenActivity.current = activity;
    if (before === null || before === activity || onboardingNeeded) return;
    const p = ports;
    p.reactions.onActivityChange(api, before, activity);
    p.challenges.onActivityChange(api, before, activity);
  }, [api, ports, activity, loading, onboardingNeeded]);
}
