import { describe, expect, it } from 'vitest';
import { emotionLabel, normalizeUiEmotion } from '../types/emotions';
import {
  activityProgress,
  bodyAnimationClass,
  feedingBadgeText,
  labelInCapitals,
  labelMood,
  shownEmotion,
  statusLabel,
  type ShownEmotionInput,
} from './display';

describe('shown emotion', () => {
  const base: ShownEmotionInput = { emotion: 'idle', performing: false, sending: false, listening: false, activity: 'idle', profileMood: 'idle' };
  it.each<{ label: string; over: Partial<ShownEmotionInput>; shown: string }>([
    { label: 'sending keeps the emotion even while feeding', over: { emotion: 'thinking', sending: true, activity: 'feeding' }, shown: 'thinking' },
    { label: 'speaking always shows', over: { emotion: 'speaking', activity: 'resting' }, shown: 'speaking' },
    { label: 'an angry pet stays angry while eating', over: { emotion: 'angry', activity: 'feeding' }, shown: 'angry' },
    { label: 'feeding looks happy', over: { emotion: 'curious', activity: 'feeding' }, shown: 'happy' },
    { label: 'resting looks sleepy', over: { activity: 'resting' }, shown: 'sleepy' },
    { label: 'forced sleep looks sleepy', over: { emotion: 'excited', activity: 'forced_sleep' }, shown: 'sleepy' },
    { label: 'idle shows the profile mood', over: { profileMood: 'calm' }, shown: 'calm' },
    { label: 'blink shows the profile mood', over: { emotion: 'blink', profileMood: 'happy' }, shown: 'happy' },
    { label: 'an idle mood keeps the blink', over: { emotion: 'blink' }, shown: 'blink' },
    { label: 'another emotion wins over the mood', over: { emotion: 'surprised', profileMood: 'sad' }, shown: 'surprised' },
  ])('$label', ({ over, shown }) => {
    expect(shownEmotion({ ...base, ...over }, normalizeUiEmotion)).toBe(shown);
  });

  it('labels thinking while sending and the mood while idle', () => {
    expect(labelMood('happy', true, 'sad')).toBe('thinking');
    expect(labelMood('blink', false, 'sad')).toBe('sad');
    expect(labelMood('idle', false, '')).toBe('idle');
    expect(labelMood('proud', false, 'sad')).toBe('proud');
  });
});

describe('activity progress', () => {
  const until = '2030-01-01T00:01:00.000Z';
  const at = (iso: string) => Date.parse(iso);
  it.each<{ label: string; activity: string; until: string; clock: number; percent: number | null }>([
    { label: 'half of a meal', activity: 'feeding', until, clock: at('2030-01-01T00:00:30.000Z'), percent: 50 },
    { label: 'a meal not yet begun', activity: 'feeding', until, clock: at('2029-12-31T23:59:00.000Z'), percent: 0 },
    { label: 'a meal past its end', activity: 'feeding', until, clock: at('2030-01-01T00:05:00.000Z'), percent: 100 },
    { label: 'a rest of 140 s', activity: 'resting', until, clock: at('2030-01-01T00:00:00.000Z'), percent: (80 / 140) * 100 },
    { label: 'a forced sleep of 200 s', activity: 'forced_sleep', until, clock: at('2030-01-01T00:00:10.000Z'), percent: 75 },
    { label: 'idle', activity: 'idle', until, clock: 0, percent: null },
    { label: 'an unknown activity', activity: 'dancing', until, clock: 0, percent: null },
    { label: 'an unreadable end', activity: 'feeding', until: 'soon', clock: 0, percent: null },
  ])('$label', ({ activity, until: end, clock, percent }) => {
    const got = activityProgress(activity, end, clock);
    if (percent === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(percent, 6);
  });
});

describe('status label', () => {
  const label = (over: Partial<Parameters<typeof statusLabel>[0]>) =>
    statusLabel({ activityLabel: null, activity: 'idle', progress: null, labelMood: 'idle', language: 'en', ...over }, emotionLabel);
  it.each<{ label: string; over: Partial<Parameters<typeof statusLabel>[0]>; text: string }>([
    { label: 'an activity label with progress', over: { activityLabel: 'feeding', progress: 49.6 }, text: 'Feeding 50%' },
    { label: 'a performance label', over: { activityLabel: 'showtime', activity: 'feeding' }, text: 'Showtime' },
    { label: 'an unknown activity label', over: { activityLabel: 'juggling' }, text: 'Playing' },
    { label: 'Indonesian singing', over: { activityLabel: 'singing', language: 'id' }, text: 'Bernyanyi' },
    { label: 'feeding state', over: { activity: 'feeding', progress: 10 }, text: 'Eating 10%' },
    { label: 'Indonesian forced sleep', over: { activity: 'forced_sleep', progress: 3.2, language: 'id' }, text: 'Tidur 3%' },
    { label: 'resting without progress', over: { activity: 'resting' }, text: 'Resting' },
    { label: 'the mood label', over: { labelMood: 'curious' }, text: 'Curious' },
    { label: 'the Indonesian mood label', over: { labelMood: 'playful', language: 'id' }, text: 'Gembira' },
  ])('$label', ({ over, text }) => {
    expect(label(over)).toBe(text);
  });

  it('is written in capitals unless the progress shows or it is long', () => {
    expect(labelInCapitals('Happy', false)).toBe(true);
    expect(labelInCapitals('Eating 10%', true)).toBe(false);
    expect(labelInCapitals('Mendengarkan', false)).toBe(false);
    expect(labelInCapitals('Performing', false)).toBe(true);
  });
});

describe('body animation and badge', () => {
  it.each<[string | null, string | null, string, string]>([
    ['spin', 'zigzag', 'feeding', 'poddo-spin'],
    ['trick_show', null, 'idle', 'poddo-show'],
    ['sing_dance', null, 'idle', 'poddo-dance-lg'],
    ['sing', null, 'idle', 'poddo-sing-lg'],
    [null, 'orbit', 'resting', 'poddo-idle-orbit'],
    [null, null, 'feeding', 'poddo-feed'],
    [null, null, 'forced_sleep', 'poddo-rest'],
    [null, null, 'idle', 'poddo-float'],
  ])('performance %s, move %s, activity %s -> %s', (performance, move, activity, cls) => {
    expect(bodyAnimationClass(performance, move, activity)).toBe(cls);
  });

  it('alternates the feeding badge', () => {
    expect([0, 1, 2, 3].map((p) => feedingBadgeText(p, 'en'))).toEqual(['Yum..Yum..', 'Yum...', 'Yum..Yum..', 'Yum...']);
    expect(feedingBadgeText(1, 'id')).toBe('Nyam...');
  });
});
