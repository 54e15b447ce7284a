// The controller's own ticks: the activity clock (while the page is on screen), the window save, the feeding badge and the
// end of a shown activity label.
import { useEffect } from 'react';
import { feedingTicked } from '../appState';
import { ACTIVITY_LABEL_MS, CLOCK_TICK_MS, FEEDING_BADGE_MS, WINDOW_SAVE_MS } from '../constants';
import { usePeriodic } from '../timers';
import type { ControllerCore } from './useControllerCore';
import { useDocumentVisible } from './useDocumentVisible';

export function useClockTimers(core: ControllerCore): void {
  const { api, timeouts, store, saveWindowState } = core;
  const { settings, activityLabel } = core.state;
  const { activityIdle, feeding } = core.derived;

  // The activity clock only moves the shown progress: not while the page is hidden.
  const visible = useDocumentVisible();
  usePeriodic(!activityIdle && visible, CLOCK_TICK_MS, true, () => store.set({ clock: Date.now() }));

  usePeriodic(settings !== null, WINDOW_SAVE_MS, false, saveWindowState);

  usePeriodic(feeding, FEEDING_BADGE_MS, false, () => store.set(feedingTicked));

  useEffect(() => {
    if (!activityLabel) return undefined;
    const label = activityLabel;
    const id = timeouts.later(() => {
      if (api.state().activityLabel === label) api.setActivityLabel(null);
    }, ACTIVITY_LABEL_MS);
    return () => timeouts.cancel(id);
  }, [api, activityLabel, timeouts]);
}
