import { describe, expect, it } from 'vitest';
import { proactivePollPlan, type ProactiveInput } from './schedule';

const idle: ProactiveInput = { loading: false, onboarding: false, miniGameOpen: false, sending: false, online: true, activityIdle: true };

describe('proactive poll', () => {
  it.each<{ label: string; over: Partial<ProactiveInput>; plan: ReturnType<typeof proactivePollPlan> }>([
    { label: 'idle and online: every 45 s', over: {}, plan: { periodMs: 45_000, immediate: false } },
    { label: 'busy pet: at once, then every 2.2 s', over: { activityIdle: false }, plan: { periodMs: 2_200, immediate: true } },
    { label: 'busy pet while offline still polls', over: { activityIdle: false, online: false }, plan: { periodMs: 2_200, immediate: true } },
    { label: 'idle and offline: off', over: { online: false }, plan: null },
    { label: 'onboarding: off', over: { onboarding: true, activityIdle: false }, plan: null },
    { label: 'mini-game open: off', over: { miniGameOpen: true }, plan: null },
    { label: 'message in flight: off', over: { sending: true, activityIdle: false }, plan: null },
    { label: 'still loading: off', over: { loading: true }, plan: null },
  ])('$label', ({ over, plan }) => {
    expect(proactivePollPlan({ ...idle, ...over })).toEqual(plan);
  });
});
