import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deriveEvolution } from '../../avatar/evolution';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { ChatMessage } from '../../types/records';
import { PERFORMANCE_START_LINES } from './performanceLines';
import { reactionsPort } from './reactionsPort';

const performPetAction = vi.fn();
vi.mock('../../bridge/core', () => ({ performPetAction: (...a: unknown[]) => performPetAction(...a) }));

function fakeController(musicMs = 0) {
  const log: string[] = [];
  let s = {
    sending: false,
    onboarding: false,
    emotion: 'idle',
    profile: { activity_state: 'idle', mood: 'idle', bond_level: 40, level: 3, level_xp: 10 },
    config: { ...defaultAppConfig(), language: 'en', user_name: 'Ana' },
    messages: [] as ChatMessage[],
    bubbleText: null,
    activityLabel: null,
    moveKind: null,
    performanceKind: null,
    petName: 'Bobo',
    evolution: deriveEvolution({ level: 1, createdAt: '2030-01-01T00:00:00.000Z', companionName: 'Bobo' }),
  } as unknown as ControllerSnapshot;
  const set = (patch: Partial<ControllerSnapshot>) => (s = { ...s, ...patch });
  const api = {
    state: () => s,
    showBubble: (t: string, ms?: number) => log.push(`bubble ${ms}: ${t}`),
    setEmotion: (e: string) => set({ emotion: e }),
    setActivityLabel: (l: string | null) => set({ activityLabel: l }),
    setPerformanceKind: (k: string | null) => {
      set({ performanceKind: k });
      log.push(`performance ${k}`);
    },
    setMoveKind: (k: string | null) => set({ moveKind: k }),
    stopSpeech: () => {},
    playPerformanceMusic: (kind: string, variation: number) => {
      log.push(`music ${kind} ${Number.isInteger(variation)}`);
      return { started: musicMs > 0, durationMs: musicMs };
    },
    stopPerformanceMusic: () => log.push('music stopped'),
    markInteraction: () => {},
    dropChallenge: (ms: number) => log.push(`drop challenge ${ms}`),
    setProfile: () => {},
    appendMessages: (list: ChatMessage[]) => set({ messages: [...s.messages, ...list] }),
    playSound: (n: string) => log.push(`sound ${n}`),
    track: () => {},
    speak: () => log.push('spoken'),
    animateSpeaking: () => {},
    burstSparks: (count: number, spreadX: number, spreadY: number) => log.push(`sparks ${count} ${spreadX} ${spreadY}`),
    reportSocialActivity: () => {},
  } as unknown as ControllerApi;
  return { api, log, state: () => s };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(Date.parse('2030-01-01T00:00:00.000Z'));
});
afterEach(() => {
  vi.useRealTimers();
  performPetAction.mockReset();
});

describe('performances', () => {
  it('play music for as long as the longer of the show and the music, then stop it with the finish line', () => {
    const c = fakeController(40_000);
    reactionsPort.startPerformance(c.api, 'dance');
    expect(c.log).toEqual(['performance dance', 'music dance true']);
    expect(c.state().activityLabel).toBe('dancing');
    vi.advanceTimersByTime(39_999);
    expect(c.state().performanceKind).toBe('dance');
    vi.advanceTimersByTime(1);
    expect(c.log.slice(2, 4)).toEqual(['music stopped', 'performance null']);
    expect(c.log[4]).toMatch(/^bubble 5200: Bobo /);
    expect(c.state().emotion).toBe('happy');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an interrupted performance stops its music and says no finish line', () => {
    const c = fakeController();
    reactionsPort.startPerformance(c.api, 'sing');
    reactionsPort.stopPerformance(c.api, 'idle');
    expect(c.log).toEqual(['performance sing', 'music sing true', 'music stopped', 'performance null']);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('play', () => {
  // The core's answer; an accepted play earned its experience point (10 -> 11 at level 3).
  const answer = (emotion: string, progress = { level: 3, level_xp: 11 }, content = 'Yay!') => ({
    action: 'play',
    event: { id: 1, role: 'assistant', content, emotion, created_at: '' },
    profile: { bond_level: 40, mood: 'happy', ...progress },
  });
  const accepted = (emotion: string) => answer(emotion);

  it('an accepted play performs, and a combo of two more follows while it runs', async () => {
    const c = fakeController();
    performPetAction.mockResolvedValue(accepted('playful'));
    vi.spyOn(Math, 'random').mockReturnValue(0);
    await reactionsPort.onPetAction(c.api, 'play');
    expect(c.log[0]).toBe('drop challenge 45000');
    const first = c.state().performanceKind;
    expect(first).not.toBeNull();
    c.log.length = 0;
    vi.advanceTimersByTime(8_000);
    const second = c.state().performanceKind!;
    expect(second).not.toBe(first);
    const startLines = PERFORMANCE_START_LINES[second as keyof typeof PERFORMANCE_START_LINES].en.map((l) => `bubble 4200: ${l.split('{name}').join('Bobo')}`);
    expect(startLines).toContain(c.log[0]);
    expect(c.log[1]).toBe('sound mood_shift');
    c.log.length = 0;
    vi.advanceTimersByTime(5_800);
    expect(c.log[0]).toMatch(/^bubble 4300: /);
    expect(c.state().performanceKind).not.toBe(second);
    reactionsPort.stopAll(c.api);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a refused play (a sad line) gives no performance and is spoken', async () => {
    const c = fakeController();
    performPetAction.mockResolvedValue(accepted('sad'));
    await reactionsPort.onPetAction(c.api, 'play');
    expect(c.state().performanceKind).toBeNull();
    expect(c.log).toEqual(['drop challenge 45000', 'bubble 3600: Yay!', 'sound receive', 'spoken']);
  });

  // The hourly limit's lines come with cheerful moods too; the unchanged progress tells.
  const limit = 'Hey Ana, play mode is cooling down first. We already did 2 rounds this hour. Let me reset for about 41 min.';
  it.each(['calm', 'curious', 'playful', 'proud'])('a play refused at the hourly limit with a %s line starts nothing and shows that line', async (mood) => {
    const c = fakeController();
    performPetAction.mockResolvedValue(answer(mood, { level: 3, level_xp: 10 }, limit));
    await reactionsPort.onPetAction(c.api, 'play');
    expect(c.state().performanceKind).toBeNull();
    expect(c.state().activityLabel).toBeNull();
    expect(c.state().messages.map((m) => [m.content, m.emotion])).toEqual([[limit, mood]]);
    expect(c.log).toEqual(['drop challenge 45000', `bubble 3600: ${limit}`, 'sound receive', 'spoken']);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a play that levels the pet up counts as played', async () => {
    const c = fakeController();
    performPetAction.mockResolvedValue(answer('playful', { level: 4, level_xp: 0 }));
    await reactionsPort.onPetAction(c.api, 'play');
    expect(c.state().performanceKind).not.toBeNull();
    expect(c.state().messages[0].content).not.toBe('Yay!');
    reactionsPort.stopAll(c.api);
  });
});

describe('feed and rest', () => {
  // The label under the pet shows the activity while the core answers; a refusal leaves it idle.
  it.each([
    ['rest', 'resting', 'resting', 'resting'],
    ['rest', 'idle', "I still feel fresh right now, Ana. Let us rest a bit later.", null],
    ['feed', 'feeding', 'feeding', 'feeding'],
    ['feed', 'idle', 'Not hungry yet, Ana. I will ask when I really need food.', null],
  ] as const)('%s answered with the activity %s: the label after it', async (action, activity, content, label) => {
    const c = fakeController();
    let answer: (value: unknown) => void = () => {};
    performPetAction.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const done = reactionsPort.onPetAction(c.api, action);
    expect(c.state().activityLabel).toBe(action === 'rest' ? 'resting' : 'feeding');
    answer({ action, event: { id: 1, role: 'assistant', content, emotion: 'calm', created_at: '' }, profile: { activity_state: activity, mood: 'calm', bond_level: 40, level: 3 } });
    await done;
    expect(c.state().activityLabel).toBe(label);
  });
});

describe('tap and drag sparks', () => {
  // The given draws in order, then 0.5.
  const draws = (...values: number[]) => vi.spyOn(Math, 'random').mockImplementation(() => values.shift() ?? 0.5);

  it('a tap line draws soft sparks and a drag line lively ones, only when their draw says so', () => {
    const c = fakeController();
    c.api.state().config.personality_style = 'heart';
    c.api.state().config.communication_style = 'slang';
    const rows = [
      // prefix, opener, action, sparks
      { run: () => reactionsPort.onTap(c.api), values: [0, 0, 0, 0.56], sparks: null },
      { run: () => reactionsPort.onTap(c.api), values: [0.5, 0.5, 0.5, 0.55], sparks: 'sparks 2 0.4 0.36' },
      // opener, motion, closer, distance phrase, sparks
      { run: () => reactionsPort.onDrag(c.api, 300), values: [0, 0, 0, 0, 0.62], sparks: null },
      { run: () => reactionsPort.onDrag(c.api, 300), values: [0.5, 0.5, 0.5, 0.5, 0.61], sparks: 'sparks 3 0.58 0.5' },
    ];
    for (const row of rows) {
      const spy = draws(...row.values);
      c.log.length = 0;
      row.run();
      spy.mockRestore();
      expect(c.log.filter((l) => l.startsWith('sparks'))).toEqual(row.sparks ? [row.sparks] : []);
      expect(c.log[0]).toMatch(/^bubble (6400|5000): /);
    }
  });
});
