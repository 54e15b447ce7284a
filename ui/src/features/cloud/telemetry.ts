// Feature flags and patch notes, feedback and usage events (the second request helper: the
// session straight from the store, no e-mail test).
import { plainSession } from './account';
import { isRecord } from '../../types/guards';
import { experienceRequest } from './cloudRequest';
import { isCloudConfigured } from './cloudSettings';
import { KEYS, storedRandom } from './cloudStorage';
import { LABEL_CHARS, plainValues, textIn } from './replyFields';

export interface CloudExperience {
  feature_flags: Record<string, unknown>;
  patch_notes: unknown[];
}

const FLAG_KEYS = 64;
const FLAG_TEXT_CHARS = 400;
const NOTE_TEXTS: ReadonlyArray<[key: string, chars: number]> = [
  ['id', LABEL_CHARS],
  ['version', LABEL_CHARS],
  ['published_at', LABEL_CHARS],
  ['title_id', 200],
  ['title_en', 200],
  ['body_id', 2_000],
  ['body_en', 2_000],
];
const HIGHLIGHTS = 8;
const HIGHLIGHT_CHARS = 120;

// A patch note with texts only, and its highlights as lists of texts; not a record: none.
export function readPatchNote(v: unknown): Record<string, string | string[]> | null {
  if (!isRecord(v)) return null;
  const note: Record<string, string | string[]> = {};
  for (const [key, chars] of NOTE_TEXTS) {
    const text = textIn(v[key], chars);
    if (text !== null) note[key] = text;
  }
  for (const key of ['highlights_id', 'highlights_en']) {
    const list = Array.isArray(v[key]) ? (v[key] as unknown[]) : [];
    note[key] = list
      .slice(0, HIGHLIGHTS)
      .map((h) => textIn(h, HIGHLIGHT_CHARS))
      .filter((h): h is string => h !== null);
  }
  return note;
}

export async function fetchCloudExperience(language: string, limit = 8): Promise<CloudExperience | null> {
  if (!isCloudConfigured()) return null;
  const n = Math.min(30, Math.max(1, Math.round(Number.isFinite(limit) ? limit : 8)));
  try {
    const reply = await experienceRequest(`/v1/experience?language=${encodeURIComponent(language)}&patch_limit=${n}`, {}, await plainSession());
    const data = isRecord(reply.data) ? reply.data : null;
    if (reply.ok !== true || !data || !isRecord(data.feature_flags)) return null;
    const notes = Array.isArray(data.patch_notes) ? data.patch_notes.slice(0, n) : [];
    return {
      feature_flags: plainValues(data.feature_flags, FLAG_KEYS, FLAG_TEXT_CHARS),
      patch_notes: notes.map(readPatchNote).filter((note) => note !== null),
    };
  } catch (error) {
    console.warn('Failed to fetch cloud experience', error);
    return null;
  }
}

export interface FeedbackInput {
  user_name: string | null;
  companion_name: string;
  language: string;
  category: string;
  message: string;
  app_version?: string | null;
  metadata?: Record<string, unknown> | null;
}

export async function submitFeedback(input: FeedbackInput): Promise<boolean> {
  const message = (input.message ?? '').trim();
  if (Array.from(message).length < 5 || !isCloudConfigured()) return false;
  try {
    await experienceRequest('/v1/feedback', {
      method: 'POST',
      body: {
        user_name: input.user_name,
        companion_name: input.companion_name,
        language: input.language,
        category: input.category,
        message,
        app_version: input.app_version ?? null,
        metadata: input.metadata ?? {},
      },
    }, await plainSession());
    return true;
  } catch (error) {
    console.warn('Failed to submit feedback', error);
    return false;
  }
}

export interface UsageEvent {
  user_name: string | null;
  companion_name: string;
  language: string;
  event_name: string;
  event_data: Record<string, unknown> | null;
}

export async function sendUsageEvent(event: UsageEvent): Promise<void> {
  if (!isCloudConfigured()) return;
  try {
    await experienceRequest('/v1/analytics/events', {
      method: 'POST',
      body: {
        ...event,
        event_data: event.event_data ?? {},
        session_id: storedRandom(KEYS.analyticsSessionId, 14),
        client_id: storedRandom(KEYS.analyticsClientId, 20),
      },
    }, await plainSession());
  } catch (error) {
    console.warn('Failed to send analytics event', error);
  }
}
