// Sparks over the pet: at the cursor, and in small bursts around the pet's centre.
export const SPARK_KINDS = ['ring', 'star', 'ring', 'star', 'pulse', 'comet', 'pulse'] as const;
export type SparkKind = (typeof SPARK_KINDS)[number];

export const MAX_SPARKS = 12;
export const SPARK_MIN_GAP_MS = 320;
export const SPARK_CHANCE = 0.36;

export interface Spark {
  id: number;
  kind: SparkKind;
  x: number;
  y: number;
  size: number;
  hue: number;
  lifeMs: number;
}

let nextId = 1;

export function makeSpark(x: number, y: number, random: () => number = Math.random): Spark {
  const kind = SPARK_KINDS[Math.min(SPARK_KINDS.length - 1, Math.floor(random() * SPARK_KINDS.length))];
  const size = kind === 'star' ? 14 + 16 * random() : 20 + 28 * random();
  const hue = 176 + 68 * random();
  const lifeMs = kind === 'pulse' ? 920 + Math.floor(random() * 260) : 760 + Math.floor(random() * 300);
  return { id: nextId++, kind, x, y, size, hue, lifeMs };
}

// The newest sparks, at most twelve.
export function addSpark(list: Spark[], spark: Spark): Spark[] {
  const next = [...list, spark];
  return next.length > MAX_SPARKS ? next.slice(next.length - MAX_SPARKS) : next;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

// `count` sparks at random points of the area `spreadX` of the box's width by `spreadY` of its
// height, centred on the box.
export function sparkBurst(box: Box, count: number, spreadX: number, spreadY: number, random: () => number = Math.random): Spark[] {
  const cx = box.left + box.width / 2;
  const cy = box.top + box.height / 2;
  return Array.from({ length: count }, () => {
    const x = cx + (random() - 0.5) * box.width * spreadX;
    const y = cy + (random() - 0.5) * box.height * spreadY;
    return makeSpark(x, y, random);
  });
}
