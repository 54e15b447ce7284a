// The pet's evolution: tier, stage name, seeded colours and behaviour multipliers.
import { t } from '../types/language';
import { clamp } from '../types/numbers';
import { adjustColor } from './colors';
import { fnv1a32, seededRandom } from './seededRandom';

export interface EvolutionPalette {
  shell: readonly [string, string, string];
  rim: readonly [string, string];
  screen: readonly [string, string, string];
  accent: readonly [string, string, string];
  eye: readonly [string, string];
  blush: string;
  lamp: readonly [string, string, string, string];
  glow: readonly [string, string];
}

export const EVOLUTION_PALETTES: readonly EvolutionPalette[] = [
  {
    shell: ['#ffffff', '#eff6ff', '#cedfff'],
    rim: ['#8bb0e7', '#2f4d7a'],
    screen: ['#102a63', '#0a1f4e', '#040f2a'],
    accent: ['#22d3ee', '#38bdf8', '#a78bfa'],
    eye: ['#4bbdff', '#05112b'],
    blush: '#ffbddb',
    lamp: ['#fff7cc', '#fcd34d', '#f59e0b', '#fbbf24'],
    glow: ['#51eaff', '#60a5fa'],
  },
  {
    shell: ['#f8fbff', '#e7f4ff', '#b9d7ff'],
    rim: ['#7ea8f3', '#24427f'],
    screen: ['#071b4a', '#08153f', '#050d28'],
    accent: ['#67e8f9', '#22d3ee', '#818cf8'],
    eye: ['#5ad7ff', '#04102a'],
    blush: '#fecdd3',
    lamp: ['#ecfeff', '#7dd3fc', '#3b82f6', '#93c5fd'],
    glow: ['#7ce8ff', '#818cf8'],
  },
  {
    shell: ['#fffaf7', '#ffe9d6', '#ffc9a9'],
    rim: ['#f6a882', '#8a4a37'],
    screen: ['#3f1f1a', '#2f1718', '#190c14'],
    accent: ['#fda4af', '#fb7185', '#f97316'],
    eye: ['#ffb4c1', '#240913'],
    blush: '#fecdd3',
    lamp: ['#fff1d6', '#fbbf24', '#fb7185', '#fdba74'],
    glow: ['#fb7185', '#f97316'],
  },
  {
    shell: ['#f6fffc', '#ddfff3', '#9bf6d2'],
    rim: ['#59d8b1', '#136f63'],
    screen: ['#003f3a', '#022c2d', '#001b21'],
    accent: ['#5eead4', '#2dd4bf', '#34d399'],
    eye: ['#8ffaf0', '#00242a'],
    blush: '#bbf7d0',
    lamp: ['#ecfeff', '#6ee7b7', '#10b981', '#5eead4'],
    glow: ['#2dd4bf', '#34d399'],
  },
  {
    shell: ['#fbf8ff', '#ede9fe', '#c4b5fd'],
    rim: ['#a78bfa', '#4c1d95'],
    screen: ['#1b0f44', '#120931', '#09041e'],
    accent: ['#c084fc', '#a78bfa', '#818cf8'],
    eye: ['#c4b5fd', '#09021d'],
    blush: '#e9d5ff',
    lamp: ['#f3e8ff', '#c084fc', '#9333ea', '#d8b4fe'],
    glow: ['#a78bfa', '#c084fc'],
  },
  {
    shell: ['#f7fffd', '#dcfce7', '#bbf7d0'],
    rim: ['#4ade80', '#166534'],
    screen: ['#103b1b', '#0a2d1d', '#04180f'],
    accent: ['#4ade80', '#22c55e', '#16a34a'],
    eye: ['#86efac', '#042213'],
    blush: '#bbf7d0',
    lamp: ['#f0fdf4', '#86efac', '#22c55e', '#4ade80'],
    glow: ['#4ade80', '#22c55e'],
  },
  {
    shell: ['#fffef5', '#fef9c3', '#fde68a'],
    rim: ['#facc15', '#b45309'],
    screen: ['#3f2a0b', '#2a1b09', '#160d06'],
    accent: ['#facc15', '#f59e0b', '#f97316'],
    eye: ['#fde047', '#1e1306'],
    blush: '#fdba74',
    lamp: ['#fffbeb', '#fde047', '#f59e0b', '#facc15'],
    glow: ['#fde047', '#f59e0b'],
  },
  {
    shell: ['#f8faff', '#e0ecff', '#b1cfff'],
    rim: ['#93c5fd', '#1e3a8a'],
    screen: ['#101d52', '#08153b', '#040a22'],
    accent: ['#93c5fd', '#60a5fa', '#3b82f6'],
    eye: ['#bfdbfe', '#030c24'],
    blush: '#dbeafe',
    lamp: ['#eff6ff', '#93c5fd', '#3b82f6', '#60a5fa'],
    glow: ['#60a5fa', '#3b82f6'],
  },
];

export const STAGE_NAMES: readonly string[] = [
  'Neon Seed',
  'Glow Rookie',
  'Pulse Buddy',
  'Aurora Buddy',
  'Nova Buddy',
  'Quantum Buddy',
  'Prism Buddy',
  'Celestial Buddy',
];

export interface EvolutionColors {
  shellStart: string;
  shellMid: string;
  shellEnd: string;
  rimStart: string;
  rimEnd: string;
  screenStart: string;
  screenMid: string;
  screenEnd: string;
  accentStart: string;
  accentMid: string;
  accentEnd: string;
  eyePrimary: string;
  eyeSecondary: string;
  blush: string;
  glow: string;
  glowSecondary: string;
  lampCore: string;
  lampMid: string;
  lampRim: string;
  lampHalo: string;
}

export interface EvolutionVisual extends EvolutionColors {
  tier: number;
  variantKey: string;
  stageNameId: string;
  stageNameEn: string;
  eyeScale: number;
  motionBoost: number;
  glowBoost: number;
  auraOpacityBoost: number;
}

export interface EvolutionPerformance {
  sequenceBonus: number;
  speedMultiplier: number;
  durationMultiplier: number;
  flamboyance: number;
  activityIntensity: number;
  actionVarietyBoost: number;
  comboChanceBoost: number;
  seedBias: number;
}

export interface EvolutionVoice {
  ringMultiplier: number;
  shimmerMultiplier: number;
  modulationMultiplier: number;
  distortionBoost: number;
  presenceBoost: number;
  outputSoftness: number;
}

export interface CompanionEvolution {
  level: number;
  tier: number;
  nextTierLevel: number;
  visual: EvolutionVisual;
  performance: EvolutionPerformance;
  voice: EvolutionVoice;
}

export interface EvolutionInput {
  level: number | null | undefined;
  createdAt?: string | null;
  userName?: string | null;
  companionName?: string | null;
}

function text(value: string | null | undefined): string {
  return typeof value === 'string' ? value.trim() : '';
}

export function evolutionSeedText(input: EvolutionInput): string {
  const created = text(input.createdAt) || 'unknown-created';
  const user = text(input.userName).toLowerCase() || 'anon';
  const companion = text(input.companionName).toLowerCase() || 'kivoro';
  return `${created}::${user}::${companion}`;
}

export function evolutionLevel(level: number | null | undefined): number {
  const n = typeof level === 'number' && Number.isFinite(level) ? Math.floor(level) : 1;
  return Math.max(1, n);
}

// Which palette entry each colour comes from, with its saturation factor (times s) and
// lightness term (times u).
const COLOR_RECIPE: readonly {
  field: keyof EvolutionColors;
  pick: (p: EvolutionPalette) => string;
  saturation: number;
  lightness: number;
}[] = [
  { field: 'shellStart', pick: (p) => p.shell[0], saturation: 1, lightness: 1 },
  { field: 'shellMid', pick: (p) => p.shell[1], saturation: 1, lightness: 1 },
  { field: 'shellEnd', pick: (p) => p.shell[2], saturation: 1, lightness: 1 },
  { field: 'rimStart', pick: (p) => p.rim[0], saturation: 1, lightness: 0.6 },
  { field: 'rimEnd', pick: (p) => p.rim[1], saturation: 1, lightness: 0.2 },
  { field: 'screenStart', pick: (p) => p.screen[0], saturation: 1.04, lightness: 0 },
  { field: 'screenMid', pick: (p) => p.screen[1], saturation: 1.06, lightness: 0 },
  { field: 'screenEnd', pick: (p) => p.screen[2], saturation: 1.08, lightness: 0 },
  { field: 'accentStart', pick: (p) => p.accent[0], saturation: 1.08, lightness: 1 },
  { field: 'accentMid', pick: (p) => p.accent[1], saturation: 1.1, lightness: 1 },
  { field: 'accentEnd', pick: (p) => p.accent[2], saturation: 1.12, lightness: 1 },
  { field: 'eyePrimary', pick: (p) => p.eye[0], saturation: 1.08, lightness: 1 },
  { field: 'eyeSecondary', pick: (p) => p.eye[1], saturation: 1, lightness: 0 },
  { field: 'blush', pick: (p) => p.blush, saturation: 1.02, lightness: 1 },
  { field: 'glow', pick: (p) => p.glow[0], saturation: 1.12, lightness: 1 },
  { field: 'glowSecondary', pick: (p) => p.glow[1], saturation: 1.14, lightness: 1 },
  { field: 'lampCore', pick: (p) => p.lamp[0], saturation: 1.06, lightness: 1 },
  { field: 'lampMid', pick: (p) => p.lamp[1], saturation: 1.1, lightness: 1 },
  { field: 'lampRim', pick: (p) => p.lamp[2], saturation: 1.14, lightness: 1 },
  { field: 'lampHalo', pick: (p) => p.lamp[3], saturation: 1.15, lightness: 1 },
];

export function deriveEvolution(input: EvolutionInput): CompanionEvolution {
  const level = evolutionLevel(input.level);
  const tier = Math.floor(level / 5);
  const g = Math.min(tier, 200);
  const seedText = evolutionSeedText(input);
  const R = seededRandom(fnv1a32(`${seedText}::tier::${tier}`));

  // The order of the draws below fixes the result.
  const palette = EVOLUTION_PALETTES[Math.floor(R() * EVOLUTION_PALETTES.length)];
  const hueShift = (R() - 0.5) * 24 + ((tier % 9) - 4) * 1.4;
  const s = 1 + Math.min(0.35, g * 0.003 + R() * 0.08);
  const u = Math.min(0.12, g * 0.0009) - 0.03 + R() * 0.04;

  const d = tier % STAGE_NAMES.length;
  const stageName = `${STAGE_NAMES[d]} ${Math.floor(tier / STAGE_NAMES.length) + 1}`;
  const variantKey = `${d}-${Math.floor(R() * 1000)}`;

  const colors = {} as EvolutionColors;
  for (const recipe of COLOR_RECIPE) {
    colors[recipe.field] = adjustColor(recipe.pick(palette), {
      hueShift,
      saturationMul: s * recipe.saturation,
      lightnessAdd: u * recipe.lightness,
    });
  }

  const eyeScale = 1 + Math.min(0.32, g * 0.0035 + R() * 0.04);
  const motionBoost = 1 + Math.min(0.58, g * 0.0032 + R() * 0.05);
  const glowBoost = 1 + Math.min(0.95, g * 0.0046 + R() * 0.06);
  const auraOpacityBoost = 1 + Math.min(0.95, g * 0.0042 + R() * 0.08);
  const sequenceBonus = Math.min(20, Math.floor(g * 0.35) + Math.floor(R() * 3));
  const speedMultiplier = 1 + Math.min(0.45, g * 0.0028 + R() * 0.06);
  const durationMultiplier = 1 + Math.min(1.65, g * 0.008 + R() * 0.2);
  const flamboyance = clamp(0.24 + g * 0.005 + R() * 0.16, 0, 1);
  const activityIntensity = clamp(1 + g * 0.01 + R() * 0.1, 1, 3.6);
  const actionVarietyBoost = clamp(0.12 + g * 0.012 + R() * 0.15, 0.12, 3.8);
  const comboChanceBoost = clamp(0.06 + g * 0.01 + R() * 0.12, 0.06, 2.9);
  const ringMultiplier = 1 + Math.min(0.55, g * 0.0027 + R() * 0.08);
  const shimmerMultiplier = 1 + Math.min(0.65, g * 0.0032 + R() * 0.08);
  const modulationMultiplier = 1 + Math.min(0.52, g * 0.0028 + R() * 0.07);
  const distortionBoost = 1 + Math.min(0.34, g * 0.0018 + R() * 0.06);
  const presenceBoost = Math.min(2.8, g * 0.012 + R() * 0.5);
  const outputSoftness = clamp(1 - Math.min(0.18, g * 0.0007) + R() * 0.03, 0.72, 1.08);

  return {
    level,
    tier,
    nextTierLevel: (tier + 1) * 5,
    visual: {
      tier,
      variantKey,
      stageNameId: stageName,
      stageNameEn: stageName,
      ...colors,
      eyeScale,
      motionBoost,
      glowBoost,
      auraOpacityBoost,
    },
    performance: {
      sequenceBonus,
      speedMultiplier,
      durationMultiplier,
      flamboyance,
      activityIntensity,
      actionVarietyBoost,
      comboChanceBoost,
      seedBias: fnv1a32(`${seedText}::perf::${tier}`),
    },
    voice: {
      ringMultiplier,
      shimmerMultiplier,
      modulationMultiplier,
      distortionBoost,
      presenceBoost,
      outputSoftness,
    },
  };
}

// The stage name in the configured language ("en" English, anything else Indonesian).
export function evolutionStageName(visual: Pick<EvolutionVisual, 'stageNameId' | 'stageNameEn'>, language: string | null | undefined): string {
  return t({ id: visual.stageNameId, en: visual.stageNameEn }, language);
}
