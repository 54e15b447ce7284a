// When the periodic work runs. A plan's fields are the timer's conditions: when they change the
// timer is stopped and started anew.
import { PROACTIVE_BUSY_MS, PROACTIVE_IDLE_MS } from './constants';

export interface ProactiveInput {
  loading: boolean;
  onboarding: boolean;
  miniGameOpen: boolean;
  sending: boolean;
  online: boolean;
  activityIdle: boolean;
}

export interface PollPlan {
  periodMs: number;
  // Poll once at once as well.
  immediate: boolean;
}

// 45 s while idle and online; 2.2 s (and once at once) while the pet is busy; never during
// loading, onboarding, an open mini-game or a message in flight.
export function proactivePollPlan(s: ProactiveInput): PollPlan | null {
  if (s.loading || s.onboarding || s.miniGameOpen || s.sending) return null;
  if (!s.activityIdle) return { periodMs: PROACTIVE_BUSY_MS, immediate: true };
  if (!s.online) return null;
  return { periodMs: PROACTIVE_IDLE_MS, immediate: false };
}
