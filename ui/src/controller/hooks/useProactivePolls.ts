// The pet's own remarks: the core is asked on the schedule's period, one call at a time; a
// remark is shown, spoken or performed.
import { useCallback, useRef } from 'react';
import * as bridge from '../../bridge/core';
import { withUiEmotion } from '../../types/emotions';
import { proactivePollPlan } from '../schedule';
import { usePeriodic } from '../timers';
import type { ControllerCore } from './useControllerCore';

export function useProactivePolls(core: ControllerCore): void {
  const { api, ports } = core;
  const { alive } = core.refs;
  const { loading, onboardingNeeded, miniGameOpen, sending, online } = core.state;
  const inFlight = useRef(false);

  const pollProactive = useCallback(async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    try {
      const asked = api.state().profile;
      const payload = await bridge.generateProactiveEvent(api.state().config.language);
      if (!alive.current) return;
      // A profile set meanwhile (a pet action, a reply) is newer than this answer's.
      if (api.state().profile === asked) api.setProfile(payload.profile);
      if (!payload.event) return;
      const event = withUiEmotion(payload.event);
      api.appendMessages([event]);
      const p = ports;
      const kind = p.chat.detectPerformanceIntent(event.content);
      if (kind) {
        api.setEmotion('excited');
        api.showBubble(event.content, 5_200, 'proactive');
        api.playSound('receive');
        p.reactions.startPerformance(api, kind, 'own');
      } else {
        api.setEmotion(event.emotion);
        api.showBubble(event.content, 5_200, 'proactive');
        api.playSound('receive');
        p.speech.speakReply(api, event.content, event.emotion);
      }
    } catch (error) {
      console.error('Failed to fetch proactive event', error);
    } finally {
      inFlight.current = false;
    }
  }, [api, alive, ports]);

  const plan = proactivePollPlan({ loading, onboarding: onboardingNeeded, miniGameOpen, sending, online, activityIdle: core.derived.activityIdle });
  usePeriodic(plan !== null, plan?.periodMs ?? 0, plan?.immediate ?? false, () => void pollProactive());
}
