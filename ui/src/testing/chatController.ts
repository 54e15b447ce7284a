// A controller for the chat flow's tests: it records what the flow does, in order.
import type { ControllerApi, ControllerSnapshot } from '../controller/contracts';
import { defaultAppConfig } from '../types/defaults';
import type { ChatMessage } from '../types/records';

export function fakeChatController(over: Partial<ControllerSnapshot> = {}) {
  const log: string[] = [];
  let s = {
    sending: false,
    onboarding: false,
    online: true,
    featureFlags: null,
    config: { ...defaultAppConfig(), language: 'en', user_name: 'Ana' },
    profile: { activity_state: 'idle', activity_until: '' },
    messages: [] as ChatMessage[],
    attachments: [],
    input: 'hello',
    ...over,
  } as unknown as ControllerSnapshot;
  const set = (patch: Partial<ControllerSnapshot>) => (s = { ...s, ...patch });
  const api = {
    state: () => s,
    showBubble: (t: string, ms?: number) => log.push(`bubble ${ms}: ${t}`),
    setEmotion: (e: string) => log.push(`emotion ${e}`),
    markInteraction: () => {},
    appendMessages: (list: ChatMessage[]) => {
      set({ messages: [...s.messages, ...list] });
      list.forEach((m) => log.push(`${m.role}: ${m.content}`));
    },
    setMessages: (list: ChatMessage[]) => set({ messages: list }),
    setProfile: () => log.push('profile'),
    setSending: (v: boolean) => {
      set({ sending: v });
      log.push(`sending ${v}`);
    },
    setInput: (t: string) => set({ input: t }),
    setAttachments: (a: never[]) => set({ attachments: a }),
    playSound: (n: string) => log.push(`sound ${n}`),
    track: (n: string) => log.push(`track ${n}`),
    reportAiUsage: (u: Record<string, number>) => log.push(`usage ${JSON.stringify(u)}`),
    speak: (t: string) => log.push(`speak ${t}`),
    stopPerformance: () => {},
    startPerformance: (k: string) => log.push(`perform ${k}`),
    answerChallenge: () => null,
    performanceLine: (phase: string, kind: string) => `${phase} line of ${kind}`,
  } as unknown as ControllerApi;
  return { api, log, state: () => s };
}

