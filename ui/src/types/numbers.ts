// Number guards shared by the bridge, the engine, the avatar and the controller.

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

// A finite number is clamped (not rounded); anything else becomes `fallback`.
export function finiteIn(value: unknown, low: number, high: number, fallback: number): number {
  return isFiniteNumber(value) ? clamp(value, low, high) : fallback;
}
