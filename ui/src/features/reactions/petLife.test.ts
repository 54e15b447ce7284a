import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deriveEvolution } from '../../avatar/evolution';
import { seededRandom } from '../../avatar/seededRandom';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { ChatMessage } from '../../types/records';
import { activityEndLine, idleEmotion, IDLE_EMOTIONS, randomActionCandidates } from './lifeLines';
import { IDLE_CLOSERS, IDLE_OPENERS, IDLE_PREFIXES, IDLE_SPARKLES, IDLE_VIBES } from './idleLines';
import { makePetLife, type PetLife } from './petLife';

const T0 = Date.parse('2030-01-01T00:00:00.000Z');

// A controller that keeps a snapshot and records what the life does.
function fakeController(over: Partial<ControllerSnapshot> = {}) {
  const log: string[] = [];
  let s = {
    loading: false,
    onboarding: false,
    panelOpen: false,
    miniGameOpen: false,
    sending: false,
    listening: false,
    alwaysOnMic: false,
    online: true,
    emotion: 'idle',
    profile: { activity_state: 'idle', activity_until: '', mood: 'idle', conversation_count: 3, bond_level: 20 },
    config: { ...defaultAppConfig(), language: 'en', user_name: 'Ana', poddo_name: 'Bobo' },
    messages: [] as ChatMessage[],
    bubbleText: null,
    activityLabel: null,
    moveKind: null,
    performanceKind: null,
    petName: 'Bobo',
    evolution: deriveEvolution({ level: 1, createdAt: '2030-01-01T00:00:00.000Z', companionName: 'Bobo' }),
    lastInteractionAt: T0 - 1_000_000,
    ...over,
  } as unknown as ControllerSnapshot;
  const set = (patch: Partial<ControllerSnapshot>) => (s = { ...s, ...patch });
  const api = {
    state: () => s,
    showBubble: (t: string, ms?: number) => {
      set({ bubbleText: t });
      log.push(`bubble ${ms}: ${t}`);
    },
    setBubbleText: (t: string | null) => {
      set({ bubbleText: t });
      log.push(t === null ? 'bubble cleared' : `notice: ${t}`);
    },
    setEmotion: (e: string) => {
      set({ emotion: e });
      log.push(`emotion ${e}`);
    },
    animateSpeaking: (_t: string, e: string) => log.push(`speaking then ${e}`),
    markInteraction: () => {
      set({ lastInteractionAt: Date.now() });
      log.push('interaction');
    },
    appendMessages: (list: ChatMessage[]) => {
      set({ messages: [...s.messages, ...list] });
      list.forEach((m) => log.push(`${m.role} ${m.emotion}: ${m.content}`));
    },
    setMoveKind: (k: string | null) => {
      set({ moveKind: k });
      log.push(`move ${k}`);
    },
    setActivityLabel: (l: string | null) => {
      set({ activityLabel: l });
      log.push(`label ${l}`);
    },
    playSound: (n: string, f?: number) => log.push(`sound ${n}${f === undefined ? '' : ` ${f}`}`),
    track: (n: string, d: unknown) => log.push(`track ${n} ${JSON.stringify(d)}`),
    startPerformance: (k: string) => log.push(`perform ${k}`),
  } as unknown as ControllerApi;
  return { api, log, set, state: () => s };
}

// Draws from a fixed list, then the last value again and again.
const draws = (...values: number[]) => {
  let i = 0;
  return () => values[Math.min(i++, values.length - 1)];
};

const life = (random: () => number) => makePetLife({ random, now: () => Date.now() });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

describe('idle line', () => {
  it.each<{ label: string; over: Partial<ControllerSnapshot>; draw: number; says: boolean }>([
    { label: 'a quiet pet, draw 0.3', over: {}, draw: 0.3, says: true },
    { label: 'draw exactly 0.58', over: {}, draw: 0.58, says: true },
    { label: 'draw 0.59', over: {}, draw: 0.59, says: false },
    { label: 'panel open', over: { panelOpen: true }, draw: 0.3, says: false },
    { label: 'mini-game open', over: { miniGameOpen: true }, draw: 0.3, says: false },
    { label: 'sending', over: { sending: true }, draw: 0.3, says: false },
    { label: 'listening', over: { listening: true }, draw: 0.3, says: false },
    { label: 'a bubble shows', over: { bubbleText: 'hi' }, draw: 0.3, says: false },
    { label: 'eating', over: { profile: { activity_state: 'feeding' } as never }, draw: 0.3, says: false },
  ])('$label: $says', ({ over, draw, says }) => {
    const c = fakeController(over);
    life(() => draw).idleLine(c.api);
    const bubble = c.log.find((l) => l.startsWith('bubble 5200: '));
    expect(bubble !== undefined).toBe(says);
    if (says) {
      const text = bubble!.slice('bubble 5200: '.length);
      // Every draw of 0.3 takes the same place of each list: prefix, opener, vibe, closer, sparkle.
      const at = (list: readonly string[]) => list[Math.floor(draw * list.length)];
      if (draw === 0.3) {
        const parts = [IDLE_PREFIXES, IDLE_OPENERS, IDLE_VIBES, IDLE_CLOSERS].map((t) => at(t.en));
        expect(text).toBe(`${parts.join(' ')} (${at(IDLE_SPARKLES.en)})`);
      }
      expect(c.log.at(-1)).toMatch(/^speaking then \w+$/);
    }
  });

  it('never repeats its words or the previous emotion', () => {
    const c = fakeController();
    const l = life(seededRandom(11));
    const lines = new Set<string>();
    let calls = 0;
    while (lines.size < 40 && calls < 400) {
      calls += 1;
      c.set({ bubbleText: null });
      const before = c.log.length;
      l.idleLine(c.api);
      const said = c.log.slice(before).find((x) => x.startsWith('bubble'));
      if (said) {
        expect(lines.has(said)).toBe(false);
        lines.add(said);
      }
    }
    expect(lines.size).toBe(40);
    let previous: string | null = null;
    const random = seededRandom(5);
    for (let i = 0; i < 200; i += 1) {
      const e = idleEmotion(previous, random);
      expect(e).not.toBe(previous);
      expect(IDLE_EMOTIONS).toContain(e);
      previous = e;
    }
  });
});

describe('nap', () => {
  const quietFor = (ms: number) => ({ lastInteractionAt: T0 - ms });

  it.each<{ label: string; over: Partial<ControllerSnapshot>; draw: number; naps: boolean }>([
    { label: '240 s without interaction, draw 0.28', over: quietFor(240_000), draw: 0.28, naps: true },
    { label: '239 s without interaction', over: quietFor(239_999), draw: 0.1, naps: false },
    { label: 'draw 0.29', over: quietFor(300_000), draw: 0.29, naps: false },
    { label: 'always-on mic', over: { ...quietFor(300_000), alwaysOnMic: true }, draw: 0.1, naps: false },
    { label: 'speaking', over: { ...quietFor(300_000), emotion: 'speaking' }, draw: 0.1, naps: false },
    { label: 'panel open', over: { ...quietFor(300_000), panelOpen: true }, draw: 0.1, naps: false },
    { label: 'resting', over: { ...quietFor(300_000), profile: { activity_state: 'resting' } as never }, draw: 0.1, naps: false },
  ])('$label: $naps', ({ over, draw, naps }) => {
    const c = fakeController(over);
    const l = life(() => draw);
    l.nap(c.api);
    expect(l.napping()).toBe(naps);
    expect(c.log).toEqual(naps ? ['emotion sleepy', 'notice: Bobo feels sleepy, taking a short nap...'] : []);
  });

  it('clears its notice, stays sleepy, ends at the next check after its end and keeps 180 s apart', () => {
    const c = fakeController(quietFor(300_000));
    // Length 70,000 + floor(0 x 90,000) ms.
    const l = life(() => 0);
    l.nap(c.api);
    vi.advanceTimersByTime(3_400);
    expect(c.state().bubbleText).toBeNull();
    c.set({ emotion: 'idle' });
    l.nap(c.api);
    expect(c.state().emotion).toBe('sleepy');
    vi.advanceTimersByTime(70_000);
    c.log.length = 0;
    l.nap(c.api);
    expect(c.log).toEqual(['emotion happy', 'notice: Bobo woke up from a tiny nap. I am ready to chat again.', 'interaction']);
    expect(l.napping()).toBe(false);
    // Quiet again for long, but the next nap waits 180 s after the planned end.
    vi.advanceTimersByTime(3_400);
    c.set({ lastInteractionAt: 0 });
    vi.setSystemTime(T0 + 70_000 + 179_999);
    l.nap(c.api);
    expect(l.napping()).toBe(false);
    vi.setSystemTime(T0 + 70_000 + 180_000);
    l.nap(c.api);
    expect(l.napping()).toBe(true);
  });

  it('an interaction wakes the pet at once', () => {
    const c = fakeController(quietFor(300_000));
    const l = life(() => 0);
    l.nap(c.api);
    vi.advanceTimersByTime(3_400);
    c.log.length = 0;
    l.onInteraction(c.api);
    expect(c.log).toEqual(['emotion happy', 'notice: Bobo is awake again. Hey, I am back.']);
    vi.advanceTimersByTime(3_000);
    expect(c.state().bubbleText).toBeNull();
  });
});

describe('long-online reminder', () => {
  it('comes 2 h after the first online check, as a stored turn; offline restarts the count', () => {
    const c = fakeController();
    const l = life(() => 0);
    l.longOnline(c.api);
    vi.advanceTimersByTime(7_199_999);
    l.longOnline(c.api);
    expect(c.log).toEqual([]);
    vi.advanceTimersByTime(1);
    c.set({ performanceKind: 'dance' });
    l.longOnline(c.api);
    expect(c.log).toEqual([]);
    c.set({ performanceKind: null });
    l.longOnline(c.api);
    const line = 'Hey Ana, you have been online for about 2 hour(s). Let us do a 2-minute micro-break, then continue together.';
    expect(c.log).toEqual([
      `assistant calm: ${line}`,
      'emotion calm',
      `bubble 6400: ${line}`,
      'sound receive 0.82',
      'track long_online_reminder_triggered {"hours_online":2,"language":"en"}',
    ]);
    c.log.length = 0;
    // The next one is 2 h after the last; an offline check in between starts over.
    vi.advanceTimersByTime(3_600_000);
    c.set({ online: false });
    l.longOnline(c.api);
    c.set({ online: true });
    l.longOnline(c.api);
    vi.advanceTimersByTime(7_199_000);
    l.longOnline(c.api);
    expect(c.log).toEqual([]);
  });
});

describe('random action', () => {
  it.each<{ label: string; over: Partial<ControllerSnapshot>; acts: boolean }>([
    { label: 'quiet for 85 s', over: { lastInteractionAt: T0 - 85_000 }, acts: true },
    { label: 'quiet for 84 s', over: { lastInteractionAt: T0 - 84_999 }, acts: false },
    { label: 'a performance runs', over: { performanceKind: 'sing' }, acts: false },
    { label: 'a move runs', over: { moveKind: 'tilt' }, acts: false },
    { label: 'always-on mic', over: { alwaysOnMic: true }, acts: false },
  ])('$label: $acts', ({ over, acts }) => {
    const c = fakeController(over);
    life(() => 0).randomAction(c.api);
    expect(c.log.some((l) => l.startsWith('move ') || l.startsWith('perform '))).toBe(acts);
  });

  it('a move sets its animation and label, ends on time and sets the next wait', () => {
    const c = fakeController();
    const f = c.state().evolution.performance.flamboyance;
    const a = c.state().evolution.performance.activityIntensity;
    // Draws: the gate, the action (diagonal), its line, the length, the emotion, the next wait.
    const l = life(() => 0);
    l.randomAction(c.api);
    const p = Math.round(4_200 * (1 + f * 0.42 + Math.max(0, a - 1) * 0.1));
    expect(c.log).toEqual([
      'move diagonal',
      'label performing',
      'emotion excited',
      `bubble ${Math.max(4_200, p - 300)}: Bobo is doing a little diagonal slide check.`,
      'sound mood_shift',
    ]);
    vi.advanceTimersByTime(p);
    expect(c.state().moveKind).toBeNull();
    expect(c.state().emotion).toBe('idle');
    vi.advanceTimersByTime(500);
    expect(c.state().activityLabel).toBeNull();
    // The next action waits p + 16,000 / max(1, 0.9 + a x 0.08) ms from the start.
    c.set({ bubbleText: null });
    c.log.length = 0;
    const wait = p + Math.round(16_000 / Math.max(1, 0.9 + a * 0.08));
    vi.setSystemTime(T0 + wait - 1);
    l.randomAction(c.api);
    expect(c.log).toEqual([]);
    vi.setSystemTime(T0 + wait);
    l.randomAction(c.api);
    // Never the same action twice in a row.
    expect(c.log[0]).toBe('move zigzag');
    l.onInteraction(c.api);
    expect(c.state().moveKind).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a performance action shows its line and starts the performance', () => {
    const c = fakeController();
    // The gate, then index 8 of the 13 base actions: "dance".
    life(draws(0, 8 / 13, 0)).randomAction(c.api);
    expect(c.log).toEqual(['bubble 4200: Bobo wants a spontaneous dance now.', 'sound mood_shift', 'perform dance']);
  });

  it('candidates grow with the tier and the variety', () => {
    expect(randomActionCandidates(0, 0, 1)).toHaveLength(13);
    expect(randomActionCandidates(1, 0, 1)).toHaveLength(15);
    expect(randomActionCandidates(0, 1.8, 1)).toHaveLength(18);
    expect(randomActionCandidates(15, 0, 2.2)).toHaveLength(13 + 2 + 2 + 5 + 5 + 5 + 6 + 2);
  });
});

describe('activity end', () => {
  it('says one line after a meal or a rest, none after forced sleep or a new activity', () => {
    const rows: Array<[string, string, string | null]> = [
      ['feeding', 'idle', 'proud'],
      ['resting', 'idle', 'happy'],
      ['forced_sleep', 'idle', null],
      ['idle', 'feeding', null],
    ];
    for (const [from, to, emotion] of rows) {
      const c = fakeController();
      life(() => 0).onActivityChange(c.api, from, to);
      const turn = c.log.find((l) => l.startsWith('assistant'));
      expect(turn?.split(':')[0] ?? null).toBe(emotion && `assistant ${emotion}`);
    }
  });

  it('picks by the seed and steps past the last thing the pet said', () => {
    const input = { language: 'en', name: 'Bobo', activity: 'feeding' as const, conversationCount: 3, bond: 20, lastAssistant: null };
    const now = 1_000;
    const seed = now + 7 * 19 + 6 * 11 + 3 * 13 + 20 * 7;
    const first = activityEndLine(input, now);
    expect(first).toBe(['Bobo finished eating and is ready again.', 'Bobo just wrapped meal time and feels better now.', 'Bobo is done eating and back in cheerful mode.', 'Bobo completed snack mode and can continue now.', 'Bobo finished the food cycle and feels more stable.', 'Bobo is done with meal break and ready to assist again.'][seed % 6]);
    const next = activityEndLine({ ...input, lastAssistant: ` ${first} ` }, now);
    expect(next).not.toBe(first);
  });
});

describe('stopping', () => {
  it('leaves no timer of the life running', () => {
    const c = fakeController({ lastInteractionAt: T0 - 300_000 });
    const l: PetLife = life(() => 0);
    l.randomAction(c.api);
    c.set({ bubbleText: null, moveKind: null });
    l.nap(c.api);
    expect(vi.getTimerCount()).toBeGreaterThan(0);
    l.stop(c.api);
    expect(vi.getTimerCount()).toBe(0);
    expect(c.state().moveKind).toBeNull();
  });
});
