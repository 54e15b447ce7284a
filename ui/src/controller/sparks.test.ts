import { describe, expect, it } from 'vitest';
import { seededRandom } from '../avatar/seededRandom';
import { SPARK_KINDS, sparkBurst } from './sparks';

const box = { left: 40, top: 20, width: 200, height: 100 };

describe('spark bursts', () => {
  it('puts every spark inside the spread around the centre, and reaches its edges', () => {
    const rows = [
      { count: 2, spreadX: 0.4, spreadY: 0.36 },
      { count: 3, spreadX: 0.58, spreadY: 0.5 },
    ];
    for (const { count, spreadX, spreadY } of rows) {
      const random = seededRandom(count);
      for (let i = 0; i < 200; i += 1) {
        const sparks = sparkBurst(box, count, spreadX, spreadY, random);
        expect(sparks).toHaveLength(count);
        for (const s of sparks) {
          expect(Math.abs(s.x - 140)).toBeLessThanOrEqual((200 * spreadX) / 2);
          expect(Math.abs(s.y - 70)).toBeLessThanOrEqual((100 * spreadY) / 2);
          expect(SPARK_KINDS).toContain(s.kind);
          expect(s.lifeMs).toBeGreaterThanOrEqual(760);
          expect(s.lifeMs).toBeLessThan(1_180);
        }
      }
      const [low] = sparkBurst(box, 1, spreadX, spreadY, () => 0);
      expect([low.x, low.y]).toEqual([140 - 100 * spreadX, 70 - 50 * spreadY]);
    }
    expect(new Set(sparkBurst(box, 3, 0.58, 0.5, seededRandom(4)).map((s) => s.id)).size).toBe(3);
  });
});
