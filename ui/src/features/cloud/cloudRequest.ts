// The request helpers: JSON to the base address with the API key and, with a session, the
// user headers. A status outside 2xx fails with "{prefix}_{status}"; every request is bounded
// by a time-out.
import { cloudSettings } from './cloudSettings';

export const REQUEST_TIMEOUT_MS = 15_000;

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
    });
    if (response.status < 200 || response.status > 299) throw new CloudHttpError(response.status, prefix);
    const parsed: unknown = await response.json();
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) throw new Error('cloud_reply_not_a_record');
    return parsed as CloudReply;
  } finally {
    clearTimeout(timer);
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

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function replyData(reply: CloudReply): Record<string, unknown> | null {
  return reply.ok === true && isRecord(reply.data) ? reply.data : null;
}
