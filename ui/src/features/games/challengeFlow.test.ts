import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { ChatMessage } from '../../types/records';
import { makeChallengeFlow } from './challengeFlow';

const applyOutcome = vi.fn();
vi.mock('../../bridge/core', () => ({ applyChallengeOutcome: (...a: unknown[]) => applyOutcome(...a) }));

const T0 = Date.parse('2030-01-01T00:00:00.000Z');

function fakeController(over: Partial<ControllerSnapshot> = {}) {
  const log: string[] = [];
  let s = {
    panelOpen: false,
    miniGameOpen: false,
    sending: false,
    listening: false,
    emotion: 'idle',
    performanceKind: null,
    bubbleText: null,
    profile: { activity_state: 'idle', conversation_count: 0, days_alive: 1, level: 1 },
    config: { ...defaultAppConfig(), language: 'en', user_name: 'Ana', speech_rate: 1.2 },
    messages: [] as ChatMessage[],
    petName: 'Bobo',
    lastInteractionAt: T0 - 100_000,
    ...over,
  } as unknown as ControllerSnapshot;
  const set = (patch: Partial<ControllerSnapshot>) => (s = { ...s, ...patch });
  const api = {
    state: () => s,
    showBubble: (t: string, ms?: number) => log.push(`bubble ${ms}: ${t}`),
    setEmotion: (e: string) => log.push(`emotion ${e}`),
    animateSpeaking: (_t: string, e: string, rate?: number) => log.push(`speaking then ${e} at ${rate}`),
    markInteraction: () => log.push('interaction'),
    stopPerformance: () => log.push('stop performance'),
    appendMessages: (list: ChatMessage[]) => list.forEach((m) => log.push(`${m.role} ${m.emotion}: ${m.content}`)),
    setProfile: () => log.push('profile'),
    setInput: () => {},
    setAttachments: () => {},
    playSound: (n: string, f?: number) => log.push(`sound ${n}${f === undefined ? '' : ` ${f}`}`),
    track: (n: string, d: unknown) => log.push(`track ${n} ${JSON.stringify(d)}`),
    speak: (t: string, e: string) => log.push(`speak ${e}: ${t}`),
    startPerformance: (k: string) => log.push(`perform ${k}`),
  } as unknown as ControllerApi;
  return { api, log, set };
}

// With every draw 0 the seed is T0 + 17 + 19, a math_flash challenge (i mod 6 = 0).
function flowAt(now: { t: number }, random = () => 0) {
  return makeChallengeFlow({ random, now: () => now.t });
}

beforeEach(() => {
  applyOutcome.mockReset();
});

describe('offering a challenge', () => {
  it.each<{ label: string; over: Partial<ControllerSnapshot>; draw: number; offers: boolean }>([
    { label: 'quiet for 100 s, draw 0.2', over: {}, draw: 0.2, offers: true },
    { label: 'draw 0.21', over: {}, draw: 0.21, offers: false },
    { label: 'quiet for 99 s', over: { lastInteractionAt: T0 - 99_999 }, draw: 0, offers: false },
    { label: 'panel open', over: { panelOpen: true }, draw: 0, offers: false },
    { label: 'a performance runs', over: { performanceKind: 'spin' }, draw: 0, offers: false },
    { label: 'speaking', over: { emotion: 'speaking' }, draw: 0, offers: false },
    { label: 'a bubble shows', over: { bubbleText: 'hey' }, draw: 0, offers: false },
    { label: 'resting', over: { profile: { activity_state: 'resting' } as never }, draw: 0, offers: false },
  ])('$label: $offers', ({ over, draw, offers }) => {
    const c = fakeController(over);
    const flow = flowAt({ t: T0 }, () => draw);
    flow.spawn(c.api);
    expect(flow.current() !== null).toBe(offers);
  });

  it('stores the prompt as a turn, shows and animates it, then waits at least 180 s', () => {
    const now = { t: T0 };
    const c = fakeController();
    const flow = flowAt(now);
    flow.spawn(c.api);
    const challenge = flow.current()!;
    expect(challenge.kind).toBe('math_flash');
    expect(c.log).toEqual([
      `assistant curious: ${challenge.prompt}`,
      'emotion curious',
      `bubble 11000: ${challenge.prompt}`,
      'speaking then curious at 1.2',
      'sound mood_shift 0.74',
      `track random_challenge_spawned {"kind":"math_flash","reward_energy":${challenge.reward_energy},"reward_xp":${challenge.reward_xp}}`,
    ]);
    // Expired, then not before the wait is over.
    now.t = challenge.expires_at + 1;
    flow.spawn(c.api);
    expect(flow.current()).toBeNull();
    now.t = T0 + 179_999;
    flow.spawn(c.api);
    expect(flow.current()).toBeNull();
  });

  it('a busy pet or a pet action drops the open challenge', () => {
    const c = fakeController();
    const flow = flowAt({ t: T0 });
    flow.spawn(c.api);
    flow.onActivityChange(c.api, 'idle', 'feeding');
    expect(flow.current()).toBeNull();
    expect(flow.answer(c.api, '7')).toBeNull();
  });
});

describe('answering a challenge', () => {
  const open = () => {
    const now = { t: T0 };
    const c = fakeController();
    const flow = flowAt(now);
    flow.spawn(c.api);
    const challenge = flow.current()!;
    c.log.length = 0;
    return { now, c, flow, challenge };
  };

  it('no open challenge or an empty text: not handled', () => {
    const c = fakeController();
    expect(flowAt({ t: T0 }).answer(c.api, '42')).toBeNull();
    const { flow, c: c2 } = open();
    expect(flow.answer(c2.api, '   ')).toBeNull();
  });

  it('a right answer in a sentence stores the reward and cheers', async () => {
    const { c, flow, challenge } = open();
    applyOutcome.mockResolvedValue({});
    await flow.answer(c.api, `I think it is ${challenge.expected_answers[0]}!`);
    expect(applyOutcome).toHaveBeenCalledWith({ success: true, energyGain: challenge.reward_energy, xpGain: challenge.reward_xp, bondGain: challenge.reward_bond });
    const answer = `Correct, Ana! Nice brain spark. +${challenge.reward_energy} energy, +${challenge.reward_xp} XP, and bond boost unlocked.`;
    expect(c.log).toEqual([
      'interaction',
      'stop performance',
      'profile',
      `user idle: I think it is ${challenge.expected_answers[0]}!`,
      `assistant excited: ${answer}`,
      'emotion excited',
      `bubble 6800: ${answer}`,
      'sound receive',
      // A draw of 0 starts a performance instead of speaking.
      'perform dance',
      'track challenge_answered {"kind":"math_flash","solved":true,"skipped":false}',
    ]);
    expect(flow.current()).toBeNull();
  });

  it('a wrong answer gives the hint once, then the challenge fails and the pet is sad', async () => {
    const { c, flow, challenge } = open();
    applyOutcome.mockRejectedValue(new Error('store down'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await flow.answer(c.api, 'no idea');
    expect(c.log).toContain(`assistant curious: Not quite yet, Ana. ${challenge.hint} (Try again: 1 chance left)`);
    expect(flow.current()?.attempts_left).toBe(1);
    expect(applyOutcome).not.toHaveBeenCalled();
    c.log.length = 0;
    await flow.answer(c.api, 'still no idea');
    expect(applyOutcome).toHaveBeenCalledWith({ success: false });
    expect(error).toHaveBeenCalledWith('Failed to persist challenge fail state', expect.any(Error));
    const sad = 'Oops, that was not it. Bobo feels a little sad now. Cheer me up and we can try another random challenge soon.';
    expect(c.log.slice(2)).toEqual([
      'user idle: still no idea',
      `assistant sad: ${sad}`,
      'emotion sad',
      `bubble 6200: ${sad}`,
      'sound error',
      `speak sad: ${sad}`,
      'track challenge_answered {"kind":"math_flash","solved":false,"skipped":false}',
    ]);
    expect(flow.current()).toBeNull();
    error.mockRestore();
  });

  it('a skip phrase of the language closes it without a store call; the next waits 70 s', async () => {
    const { now, c, flow } = open();
    await flow.answer(c.api, 'maybe later');
    expect(c.log).toContain('assistant calm: Okay, Ana, we skip this challenge for now. Ping me when you want a new one.');
    expect(applyOutcome).not.toHaveBeenCalled();
    now.t = T0 + 69_999;
    c.set({ lastInteractionAt: 0 });
    flow.spawn(c.api);
    expect(flow.current()).toBeNull();
    now.t = T0 + 70_000;
    flow.spawn(c.api);
    expect(flow.current()).not.toBeNull();
  });

  it('a prompt already offered only postpones the next try by 45 s', () => {
    const { now, c, flow } = open();
    flow.drop(c.api, 0);
    flow.spawn(c.api);
    expect(flow.current()).toBeNull();
    now.t = T0 + 44_999;
    flow.spawn(c.api);
    expect(flow.current()).toBeNull();
    now.t = T0 + 45_000;
    flow.spawn(c.api);
    expect(flow.current()).not.toBeNull();
  });
});
