// The two interface languages and the one bilingual picker.
import type { AppConfig, Language } from './records';

// One text (or list of texts) in both languages, Indonesian first.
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

// English when the language is exactly "en", else Indonesian.
export function pickText<T = string>(source: LanguageSource, id: T, en: T): T {
  return languageOf(source) === 'en' ? en : id;
}

export function inLanguage<T>(pair: Bilingual<T>, source: LanguageSource): T {
  return pickText(source, pair.id, pair.en);
}
