import { describe, expect, it } from 'vitest';
import { inLanguage, languageOf, pickText } from './language';

describe('pickText', () => {
  it.each<[string, unknown]>([
    ['the code "en"', 'en'],
    ['preferences in English', { language: 'en' }],
  ])('picks English for %s', (_name, source) => {
    expect(pickText(source as never, 'halo', 'hello')).toBe('hello');
    expect(languageOf(source as never)).toBe('en');
  });

  it.each<[string, unknown]>([
    ['the code "id"', 'id'],
    ['another code', 'EN'],
    ['preferences in Indonesian', { language: 'id' }],
    ['preferences without a language', {}],
    ['null', null],
    ['undefined', undefined],
  ])('picks Indonesian for %s', (_name, source) => {
    expect(pickText(source as never, 'halo', 'hello')).toBe('halo');
    expect(languageOf(source as never)).toBe('id');
  });

  it('picks from a pair the same way', () => {
    const pair = { id: ['satu'], en: ['one'] };
    expect(inLanguage(pair, 'en')).toBe(pair.en);
    expect(inLanguage(pair, { language: 'en' })).toBe(pair.en);
    expect(inLanguage(pair, null)).toBe(pair.id);
  });
});
