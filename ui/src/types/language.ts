// The two interface languages, the one way to choose a text and the one way to fill it in.
import type { AppConfig, Language } from './records';

// One text (or list of texts) in both languages, by name.
export interface Bilingual<T> {
  id: T;
  en: T;
}

export type LanguageSource = string | Pick<AppConfig, 'language'> | null | undefined;

function languageCode(source: LanguageSource): unknown {
  return typeof source === 'object' && source !== null ? source.language : source;
}

// "en" is English; every other value is Indonesian.
export function languageOf(source: LanguageSource): Language {
  return languageCode(source) === 'en' ? 'en' : 'id';
}

// The English text when the language is exactly "en", else the Indonesian one.
export function t<T = string>(pair: Bilingual<T>, source: LanguageSource): T {
  return languageOf(source) === 'en' ? pair.en : pair.id;
}

// Puts each value in place of its `{name}`, in one pass; a placeholder without a value stays.
export function fill(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole));
}
