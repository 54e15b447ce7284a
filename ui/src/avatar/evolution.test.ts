import { describe, expect, it } from 'vitest';
import { adjustColor } from './colors';
import { EVOLUTION_PALETTES, deriveEvolution, evolutionSeedText, evolutionStageName } from './evolution';
import { fnv1a32, seededRandom } from './seededRandom';

const HEX = /^#[0-9a-f]{6}$/;
const COLOR_FIELDS = [
  'shellStart', 'shellMid', 'shellEnd', 'rimStart', 'rimEnd', 'screenStart', 'screenMid', 'screenEnd',
  'accentStart', 'accentMid', 'accentEnd', 'eyePrimary', 'eyeSecondary', 'blush', 'glow', 'glowSecondary',
  'lampCore', 'lampMid', 'lampRim', 'lampHalo',
] as const;

describe('fnv1a32 and seededRandom', () => {
  it.each([
    ['', 2166136261],
    ['a', 3826002220],
    ['base::0', 2940938956],
    ['unknown-created::anon::kivoro::tier::0', 1778987254],
    ['unknown-created::anon::kivoro::perf::0', 4273928667],
  ])('hashes %j to %i', (text, hash) => {
    expect(fnv1a32(text)).toBe(hash);
  });

  it('hashes UTF-16 code units, not bytes', () => {
    // One code unit above 0xff: the whole unit is folded in at once.
    const unit = 0x00e9;
    const expected = Math.imul((2166136261 ^ unit) >>> 0, 16777619) >>> 0;
    expect(fnv1a32('\u00e9')).toBe(expected);
    expect(fnv1a32('\u{1f600}')).not.toBe(fnv1a32('\u{1f601}'));
  });

  it('replays the same sequence for the same seed, within [0, 1)', () => {
    const a = seededRandom(1778987254);
    const b = seededRandom(1778987254);
    const draws = Array.from({ length: 200 }, () => a());
    expect(draws).toEqual(Array.from({ length: 200 }, () => b()));
    expect(draws.every((x) => x >= 0 && x < 1)).toBe(true);
    expect(seededRandom(1)()).not.toBe(seededRandom(2)());
  });

  it('follows the LCG from the XOR-ed seed', () => {
    const state0 = (0 ^ 2738958700) >>> 0;
    const state1 = (1664525 * state0 + 1013904223) % 4294967296;
    expect(seededRandom(0)()).toBe(state1 / 4294967296);
  });
});

describe('deriveEvolution', () => {
  it.each([
    [1, 0, 'Neon Seed 1', 5],
    [4, 0, 'Neon Seed 1', 5],
    [5, 1, 'Glow Rookie 1', 10],
    [39, 7, 'Celestial Buddy 1', 40],
    [40, 8, 'Neon Seed 2', 45],
    [1250, 250, 'Pulse Buddy 32', 1255],
  ])('level %i gives tier %i, %s, next tier at %i', (level, tier, stage, next) => {
    const evo = deriveEvolution({ level });
    expect(evo.level).toBe(level);
    expect(evo.tier).toBe(tier);
    expect(evo.visual.tier).toBe(tier);
    expect(evo.visual.stageNameEn).toBe(stage);
    expect(evo.visual.stageNameId).toBe(stage);
    expect(evo.nextTierLevel).toBe(next);
  });

  it.each([0, -3, Number.NaN, undefined, null, 1.9])('counts level %s as level 1', (level) => {
    const evo = deriveEvolution({ level: level as number });
    expect(evo.level).toBe(1);
    expect(evo).toEqual(deriveEvolution({ level: 1 }));
  });

  it('uses the defaults in the seed text and ignores case and blanks in names', () => {
    expect(evolutionSeedText({ level: 1 })).toBe('unknown-created::anon::kivoro');
    expect(evolutionSeedText({ level: 1, createdAt: '  ', userName: '', companionName: ' ' })).toBe(
      'unknown-created::anon::kivoro',
    );
    expect(evolutionSeedText({ level: 1, createdAt: ' 2024-01-02T03:04:05Z ', userName: ' Rina ', companionName: 'KIVORO' })).toBe(
      '2024-01-02T03:04:05Z::rina::kivoro',
    );
    const a = deriveEvolution({ level: 12, createdAt: '2024-01-02T03:04:05Z', userName: 'Rina', companionName: 'Bolt' });
    const b = deriveEvolution({ level: 12, createdAt: ' 2024-01-02T03:04:05Z', userName: ' rINA ', companionName: 'bolt ' });
    expect(b).toEqual(a);
  });

  it('reproduces the documented first draws for the default seed', () => {
    const R = seededRandom(1778987254);
    const paletteIndex = Math.floor(R() * 8);
    const hueShift = (R() - 0.5) * 24 + (0 - 4) * 1.4;
    const saturation = 1 + Math.min(0.35, R() * 0.08);
    const lightness = -0.03 + R() * 0.04;
    const variant = Math.floor(R() * 1000);
    expect(paletteIndex).toBe(2);
    expect(hueShift).toBeCloseTo(-12.34, 2);
    expect(saturation).toBeCloseTo(1.0412, 4);
    expect(lightness).toBeCloseTo(0.0028, 4);
    expect(variant).toBe(6);

    const evo = deriveEvolution({ level: 1, createdAt: '', userName: '', companionName: '' });
    expect(evo.visual.variantKey).toBe('0-6');
    expect(evo.performance.seedBias).toBe(4273928667);
    // Palette 3, shifted: #fffaf7 (hue 22.5, fully saturated, very light) worked out by hand.
    expect(evo.visual.shellStart).toBe('#fffaf8');
    expect(evo.visual.shellStart).toBe(
      adjustColor(EVOLUTION_PALETTES[2].shell[0], { hueShift, saturationMul: saturation, lightnessAdd: lightness }),
    );
    expect(evo.visual.rimEnd).toBe(
      adjustColor(EVOLUTION_PALETTES[2].rim[1], { hueShift, saturationMul: saturation, lightnessAdd: lightness * 0.2 }),
    );
    expect(evo.visual.screenEnd).toBe(
      adjustColor(EVOLUTION_PALETTES[2].screen[2], { hueShift, saturationMul: saturation * 1.08 }),
    );
    expect(evo.visual.lampHalo).toBe(
      adjustColor(EVOLUTION_PALETTES[2].lamp[3], { hueShift, saturationMul: saturation * 1.15, lightnessAdd: lightness }),
    );
  });

  it('gives every colour as lowercase #rrggbb and keeps multipliers in their ranges', () => {
    for (const level of [1, 7, 33, 90, 600, 5000]) {
      const evo = deriveEvolution({ level, createdAt: `2023-0${(level % 9) + 1}-01T00:00:00Z`, userName: 'u', companionName: 'p' });
      for (const field of COLOR_FIELDS) expect(evo.visual[field]).toMatch(HEX);
      expect(evo.visual.variantKey).toMatch(new RegExp(`^${evo.tier % 8}-\\d{1,3}$`));
      expect(evo.visual.eyeScale).toBeGreaterThanOrEqual(1);
      expect(evo.visual.eyeScale).toBeLessThanOrEqual(1.32);
      expect(evo.performance.flamboyance).toBeLessThanOrEqual(1);
      expect(evo.performance.activityIntensity).toBeGreaterThanOrEqual(1);
      expect(evo.performance.sequenceBonus).toBeLessThanOrEqual(20);
      expect(evo.voice.outputSoftness).toBeGreaterThanOrEqual(0.72);
      expect(evo.voice.outputSoftness).toBeLessThanOrEqual(1.08);
    }
  });

  it('is stable for the same inputs, differs per pet, and redraws at a tier boundary', () => {
    const input = { createdAt: '2024-05-05T10:00:00Z', userName: 'ana', companionName: 'kivoro' };
    const first = deriveEvolution({ level: 3, ...input });
    expect(deriveEvolution({ level: 3, ...input })).toEqual(first);
    // The same tier shares everything drawn.
    expect(deriveEvolution({ level: 4, ...input }).visual).toEqual(first.visual);
    const next = deriveEvolution({ level: 5, ...input });
    expect(next.visual.variantKey).not.toBe(first.visual.variantKey);
    expect(next.visual.shellStart).not.toBe(first.visual.shellStart);
    const other = deriveEvolution({ level: 3, ...input, userName: 'budi' });
    expect(other.visual).not.toEqual(first.visual);
  });

  it('stops growing the multipliers at tier 200', () => {
    for (const level of [1000, 1500, 9999]) {
      const evo = deriveEvolution({ level, createdAt: 'x', userName: 'y', companionName: 'z' });
      expect(evo.visual.eyeScale).toBe(1.32);
      expect(evo.visual.motionBoost).toBe(1.58);
      expect(evo.performance.sequenceBonus).toBe(20);
      expect(evo.performance.flamboyance).toBe(1);
      // Growth term 200 x 0.012 = 2.4 plus a draw below 0.5, capped at 2.8.
      expect(evo.voice.presenceBoost).toBeGreaterThanOrEqual(2.4);
      expect(evo.voice.presenceBoost).toBeLessThanOrEqual(2.8);
      expect(evo.performance.activityIntensity).toBeLessThanOrEqual(3.1);
    }
  });

  it('names the stage in the chosen language', () => {
    const { visual } = deriveEvolution({ level: 10 });
    expect(evolutionStageName(visual, 'en')).toBe('Pulse Buddy 1');
    expect(evolutionStageName({ stageNameId: 'A', stageNameEn: 'B' }, 'id')).toBe('A');
    expect(evolutionStageName({ stageNameId: 'A', stageNameEn: 'B' }, 'EN')).toBe('A');
  });
});
