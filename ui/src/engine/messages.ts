// Chat messages of the engine, the line shapes and the line picker.
import { languageOf, type Bilingual } from '../types/language';
import type { ChatMessage, Language } from '../types/records';
import { isoAt } from './clock';
import { BrowserEngineState, MESSAGE_KEEP } from './state';

export type Lang = Language;
export type LinePair = Bilingual<string>;

export function makeMessage(
  id: number,
  role: 'user' | 'assistant',
  content: string,
  emotion: string,
  nowMs: number,
): ChatMessage {
  return { id, role, content, emotion, created_at: isoAt(nowMs) };
}

export function addMessages(state: BrowserEngineState, ...messages: ChatMessage[]): void {
  state.recent_messages = [...state.recent_messages, ...messages].slice(-MESSAGE_KEEP);
}

const RECENT_ASSISTANT_LINES = 8;

// A line that is not one of the last eight assistant messages, when such a line exists.
export function pickNonRepeating(lines: string[], seed: number, recent: ChatMessage[]): string {
  const said = new Set(
    recent
      .filter((m) => m.role === 'assistant')
      .slice(-RECENT_ASSISTANT_LINES)
      .map((m) => m.content.trim().toLowerCase()),
  );
  const fresh = lines.filter((line) => !said.has(line.trim().toLowerCase()));
  const candidates = fresh.length > 0 ? fresh : lines;
  return candidates[Math.abs(seed) % candidates.length];
}

// A language override given with a call becomes the stored language.
export function applyLanguageOverride(state: BrowserEngineState, override?: string | null): void {
  if (typeof override === 'string') state.config.language = languageOf(override);
}
