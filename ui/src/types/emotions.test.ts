import { describe, expect, it } from 'vitest';
import { UI_EMOTIONS, classifyEmotionText, emotionLabel, normalizeUiEmotion, varyIdleMood } from './emotions';

describe('classifyEmotionText', () => {
  it.each([
    // First matching list wins.
    ['great job today', 'proud'],
    ['that was great', 'happy'],
    ['seru banget', 'playful'],
    ['hmm why is that', 'confused'],
    ['wah aku bangga', 'proud'],
    ['I am so worried and angry', 'worried'],
    ['kamu tidur? aku sedih', 'sleepy'],
    // Plain substrings, no word boundaries.
    ['new domain name', 'playful'],
    ['download finished', 'sad'],
    ['wahana baru', 'surprised'],
    ['gastronomy', 'excited'],
    // Lowercased first.
    ['THANK YOU', 'happy'],
    ['Lets Go!', 'excited'],
    ['Listen to this', 'listening'],
    ['still thinking', 'thinking'],
    ['serius?', 'surprised'],
    ['serius', 'idle'],
    ['', 'idle'],
    ['qwerty', 'idle'],
  ])('%j gives %s', (text, emotion) => {
    expect(classifyEmotionText(text)).toBe(emotion);
  });

  it('never answers blink', () => {
    expect(classifyEmotionText('blink')).toBe('idle');
    expect(classifyEmotionText(null)).toBe('idle');
  });
});

describe('normalizeUiEmotion', () => {
  it('passes every emotion word through unchanged', () => {
    for (const emotion of UI_EMOTIONS) expect(normalizeUiEmotion(emotion)).toBe(emotion);
    expect(UI_EMOTIONS).toHaveLength(18);
  });

  it.each([
    ['Happy', 'happy'],
    ['SAD', 'sad'],
    [' proud ', 'proud'],
    ['Blink', 'idle'],
    ['neutral', 'idle'],
    ['excited!', 'excited'],
    ['constructor', 'idle'],
    ['toString', 'idle'],
    [undefined, 'idle'],
    [null, 'idle'],
  ])('reads %j as %s', (value, emotion) => {
    expect(normalizeUiEmotion(value)).toBe(emotion);
  });
});

describe('emotionLabel', () => {
  it.each([
    ['happy', 'en', 'Happy'],
    ['happy', 'id', 'Senang'],
    ['playful', 'id', 'Gembira'],
    ['blink', 'en', 'Blink'],
    ['worried', 'EN', 'Khawatir'],
    ['proud', undefined, 'Bangga'],
    ['grumpy', 'en', 'Idle'],
    ['grumpy', 'id', 'Diam'],
    ['constructor', 'en', 'Idle'],
    ['Happy', 'en', 'Idle'],
  ])('labels %j in %j as %j', (emotion, language, label) => {
    expect(emotionLabel(emotion, language)).toBe(label);
  });
});

describe('varyIdleMood', () => {
  const at = (r: number) => () => r;
  it.each([
    ['sad', 0, 'worried'],
    ['worried', 0.379, 'worried'],
    ['worried', 0.38, 'curious'],
    ['sad', 0.7, 'idle'],
    ['angry', 0.5, 'focused'],
    ['angry', 0.67, 'idle'],
    ['calm', 0.2, 'calm'],
    ['sleepy', 0.56, 'sleepy'],
    ['playful', 0.3, 'proud'],
    ['happy', 0.6, 'happy'],
    ['happy', 0.67, 'idle'],
    ['surprised', 0.44, 'surprised'],
    ['excited', 0.61, 'curious'],
    ['idle', 0.1, 'curious'],
    ['focused', 0.3, 'calm'],
    ['proud', 0.41, 'focused'],
    ['thinking', 0.42, 'idle'],
    [undefined, 0.99, 'idle'],
  ])('moves %j with draw %s to %s', (mood, r, result) => {
    expect(varyIdleMood(mood, at(r))).toBe(result);
  });
});
