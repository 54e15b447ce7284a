import { describe, expect, it } from 'vitest';
import { fill, languageOf, t } from './language';

describe('t', () => {
  it.each<[string, unknown]>([
    ['the code "en"', 'en'],
    ['preferences in English', { language: 'en' }],
  ])('picks English for %s', (_name, source) => {
    expect(t({ id: 'halo', en: 'hello' }, source as never)).toBe('hello');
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
    expect(t({ id: 'halo', en: 'hello' }, source as never)).toBe('halo');
    expect(languageOf(source as never)).toBe('id');
  });

  it('picks from a pair the same way', () => {
    const pair = { id: ['satu'], en: ['one'] };
    expect(t(pair, 'en')).toBe(pair.en);
    expect(t(pair, { language: 'en' })).toBe(pair.en);
    expect(t(pair, null)).toBe(pair.id);
  });
});

describe('fill', () => {
  it.each<[string, string, Record<string, string | number>, string]>([
    ['every placeholder, each time it occurs', '{name} and {name} met {user}', { name: 'Bobo', user: 'Ana' }, 'Bobo and Bobo met Ana'],
    ['numbers as text', '{n}s left', { n: 5 }, '5s left'],
    ['a placeholder without a value kept', 'Hi {name}, {other}', { name: 'Bobo' }, 'Hi Bobo, {other}'],
    ['a value never filled again', '{a} {b}', { a: '{b}', b: 'x' }, '{b} x'],
  ])('puts in %s', (_name, text, values, expected) => {
    expect(fill(text, values)).toBe(expected);
  });
});
