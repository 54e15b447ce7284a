// The controller's life timers: the period of each and when it runs; the features give the work.
import type { ControllerSnapshot, LifeTimerName } from './contracts';

export interface LifeTimer {
  name: LifeTimerName;
  periodMs: number;
  // Runs once at once as well.
  immediate: boolean;
  runsWhile(s: ControllerSnapshot): boolean;
  // The pet's own life: paused while the window is hidden.
  life?: boolean;
}

const afterLoading = (s: ControllerSnapshot) => !s.loading;
const notOnboarding = (s: ControllerSnapshot) => !s.loading && !s.onboarding;

export const LIFE_TIMERS: readonly LifeTimer[] = [
  { name: 'featureFlags', periodMs: 90_000, immediate: true, runsWhile: afterLoading },
  { name: 'updateCheck', periodMs: 1_800_000, immediate: true, runsWhile: (s) => s.inShell && notOnboarding(s) },
  { name: 'leaderboard', periodMs: 20_000, immediate: true, runsWhile: () => true },
  { name: 'cloudPull', periodMs: 20_000, immediate: true, runsWhile: afterLoading },
  { name: 'cloudPush', periodMs: 25_000, immediate: false, runsWhile: afterLoading },
  { name: 'longOnline', periodMs: 30_000, immediate: false, runsWhile: notOnboarding, life: true },
  { name: 'idleLine', periodMs: 65_000, immediate: false, runsWhile: notOnboarding, life: true },
  { name: 'challenge', periodMs: 17_000, immediate: false, runsWhile: notOnboarding, life: true },
  { name: 'nap', periodMs: 12_000, immediate: false, runsWhile: notOnboarding, life: true },
  { name: 'randomAction', periodMs: 19_000, immediate: false, runsWhile: notOnboarding, life: true },
];
