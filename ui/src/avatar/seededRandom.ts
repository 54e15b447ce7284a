// Deterministic hashing and random numbers, so a pet always looks the same.

// 32-bit FNV-1a over the UTF-16 code units of the text.
export function fnv1a32(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

// Linear congruential generator; each call yields the next number in [0, 1).
export function seededRandom(seed: number): () => number {
  let state = (seed ^ 2738958700) >>> 0;
  return () => {
    state = (Math.imul(1664525, state) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}
