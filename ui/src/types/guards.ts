// Shape guards for values read from storage, the core or the cloud.

// A plain object (not null, not a list) whose fields are still to be checked.
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
