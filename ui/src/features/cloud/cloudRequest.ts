// The request helpers: JSON to the base address with the API key and, with a session, the
// user headers. A status outside 2xx fails with "{prefix}_{status}"; every request, its reply
// body included, is bounded by a time-out, and a body is read up to a size limit only.
import { isRecord } from '../../types/guards';
import { cloudSettings } from './cloudSettings';

export const REQUEST_TIMEOUT_MS = 15_000;
// No reply of the service comes near this; a longer body is refused and its reading stopped.
export const MAX_REPLY_BYTES = 16 * 1024 * 1024;

export interface SessionHeaders {
  userId: number;
  token: string;
}

export interface CloudReply {
  ok?: unknown;
  data?: unknown;
  error?: unknown;
}

export class CloudHttpError extends Error {
  constructor(readonly status: number, prefix: string) {
    super(`${prefix}_${status}`);
  }
}

// A reply refused as it was read: "cloud_reply_too_large", "cloud_reply_timeout",
// "cloud_reply_unreadable" (not JSON, or nested too deeply to parse), "cloud_reply_not_a_record".
export class CloudReplyError extends Error {}

// The body as text, read up to `limit` bytes: a longer one (declared or as it arrives) is
// refused and its reading cancelled; an abort of `signal` cancels it as well.
async function readLimited(response: Response, signal: AbortSignal, limit = MAX_REPLY_BYTES): Promise<string> {
  const declared = Number(response.headers.get('content-length') ?? 0);
  const body = response.body;
  if (declared > limit) {
    void body?.cancel().catch(() => {});
    throw new CloudReplyError('cloud_reply_too_large');
  }
  if (!body) return '';
  const reader = body.getReader();
  const stop = () => void reader.cancel().catch(() => {});
  signal.addEventListener('abort', stop);
  const decoder = new TextDecoder();
  const parts: string[] = [];
  let size = 0;
  try {
    for (;;) {
      const chunk = await reader.read();
      if (signal.aborted) throw new CloudReplyError('cloud_reply_timeout');
      if (chunk.done) break;
      size += chunk.value.byteLength;
      if (size > limit) {
        stop();
        throw new CloudReplyError('cloud_reply_too_large');
      }
      parts.push(decoder.decode(chunk.value, { stream: true }));
    }
  } catch (error) {
    throw signal.aborted ? new CloudReplyError('cloud_reply_timeout') : error;
  } finally {
    signal.removeEventListener('abort', stop);
  }
  parts.push(decoder.decode());
  return parts.join('');
}

// The reply record of a body text. JSON.parse fails with a SyntaxError on broken text and may
// fail with a RangeError on deeply nested arrays: both are an unreadable reply.
function parseReply(text: string): CloudReply {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new CloudReplyError('cloud_reply_unreadable');
  }
  if (!isRecord(parsed)) throw new CloudReplyError('cloud_reply_not_a_record');
  return parsed as CloudReply;
}

export interface RequestOptions {
  method?: 'GET' | 'POST';
  body?: unknown;
}

async function send(prefix: string, path: string, options: RequestOptions, session: SessionHeaders | null): Promise<CloudReply> {
  const { baseUrl, apiKey } = cloudSettings();
  const headers: Record<string, string> = { 'Content-Type': 'application/json', 'x-api-key': apiKey };
  if (session && session.userId > 0 && session.token.trim() !== '') {
    headers['x-user-id'] = String(session.userId);
    headers['x-user-session'] = session.token;
  }
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);
  try {
    const response = await fetch(`${baseUrl}${path}`, {
      method: options.method ?? 'GET',
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      signal: controller.signal,
      // Never kept in the web engine's disk cache: the replies carry the person's state.
      cache: 'no-store',
    }).catch((error: unknown) => {
      throw controller.signal.aborted ? new CloudReplyError('cloud_reply_timeout') : error;
    });
    if (response.status < 200 || response.status > 299) throw new CloudHttpError(response.status, prefix);
    return parseReply(await readLimited(response, controller.signal));
  } finally {
    clearTimeout(timer);
    // Whatever of the body was left unread is not fetched any further.
    controller.abort();
  }
}

export function cloudRequest(path: string, options: RequestOptions = {}, session: SessionHeaders | null = null): Promise<CloudReply> {
  return send('cloud_sync_http', path, options, session);
}

export function experienceRequest(path: string, options: RequestOptions = {}, session: SessionHeaders | null = null): Promise<CloudReply> {
  return send('cloud_experience_http', path, options, session);
}

export function httpStatusOf(error: unknown): number | null {
  return error instanceof CloudHttpError ? error.status : null;
}

export function replyData(reply: CloudReply): Record<string, unknown> | null {
  return reply.ok === true && isRecord(reply.data) ? reply.data : null;
}
