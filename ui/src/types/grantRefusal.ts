// Why the shell did not hand out a file the person chose or dropped, told by the reason in its
// refusal text ("forbidden path: <path> (<reason>)").
export type GrantRefusal = 'protected' | 'linked' | 'system';

const REASONS: ReadonlyArray<readonly [string, GrantRefusal]> = [
  ["(a hidden place or the app's own data)", 'protected'],
  ['(a file with more than one hard link)', 'linked'],
  ['(a system file, not a document)', 'system'],
];

// Null for any other failure.
export function grantRefusalOf(error: unknown): GrantRefusal | null {
  const text = String(error instanceof Error ? error.message : error);
  return REASONS.find(([reason]) => text.includes(reason))?.[1] ?? null;
}
