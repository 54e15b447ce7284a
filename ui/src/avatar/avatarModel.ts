// Everything the avatar draws, derived from the emotion, the activity, the motion variant and
// the evolution. Pure, so the drawing can be checked without a renderer.
import { clamp } from '../types/numbers';
import { mixColor, scaleDuration } from './colors';
import type { EvolutionVisual } from './evolution';
import { avatarFace, browStyle, earStyle, lampStyle } from './faces';
import type { AvatarMouth, BrowStyle, EarMode, LampMode } from './faces';
import type { MotionVariant } from './motion';

export interface AvatarFaceState {
  eyeHeight: number;
  eyeWidth: number;
  eyeYOffset: number;
  leftEyeScale: number;
  rightEyeScale: number;
  eyeShiftX: number;
  blush: number;
  mouth: AvatarMouth;
  glow: string;
  iris: string;
  cheek: string;
}

export interface AvatarLampState {
  core: string;
  mid: string;
  rim: string;
  halo: string;
  aura: number;
  speed: string;
  mode: LampMode;
}

export interface AvatarEarState {
  mode: EarMode;
  leftAngle: number;
  rightAngle: number;
  speed: string;
  glowOpacity: number;
}

export interface AvatarModel {
  feeding: boolean;
  sleeping: boolean;
  tier: number;
  face: AvatarFaceState;
  brow: BrowStyle;
  lamp: AvatarLampState;
  ears: AvatarEarState;
  motionClass: string;
  glowStrength: number;
  tierIntensity: number;
}

export interface AvatarModelInput {
  emotion: string;
  activityState: string;
  evolution?: EvolutionVisual | null;
  variant: MotionVariant;
}

export function avatarTier(evolution: EvolutionVisual | null | undefined): number {
  const tier = evolution?.tier;
  return typeof tier === 'number' && Number.isFinite(tier) ? Math.max(0, tier) : 0;
}

export function isSleepingActivity(activityState: string): boolean {
  return activityState === 'resting' || activityState === 'forced_sleep';
}

const GLOW_BASE: readonly { emotions: readonly string[]; base: number }[] = [
  { emotions: ['angry'], base: 1.28 },
  { emotions: ['excited', 'playful'], base: 1.42 },
  { emotions: ['sleepy', 'sad'], base: 1.05 },
  { emotions: ['speaking'], base: 1.32 },
];

function glowBase(emotion: string): number {
  return GLOW_BASE.find((row) => row.emotions.includes(emotion))?.base ?? 1.18;
}

export function describeAvatar({ emotion, activityState, evolution, variant }: AvatarModelInput): AvatarModel {
  const feeding = activityState === 'feeding';
  const sleeping = isSleepingActivity(activityState);
  const tier = avatarTier(evolution);
  const evo = evolution ?? null;

  const base = avatarFace(sleeping ? 'sleepy' : emotion);
  const glow = evo ? mixColor(base.glow, evo.glow, 0.48) : base.glow;
  const face: AvatarFaceState = {
    eyeHeight: clamp(Math.round(base.eyeHeight * (variant.eyeHeightMul ?? 1)), 6, 34),
    eyeWidth: clamp(Math.round(base.eyeWidth * (variant.eyeWidthMul ?? 1)), 18, 30),
    eyeYOffset: clamp(base.eyeYOffset + (variant.eyeYOffsetShift ?? 0), -4, 8),
    leftEyeScale: clamp(base.leftEyeScale, 0.2, 1.42),
    rightEyeScale: clamp(base.rightEyeScale, 0.2, 1.42),
    eyeShiftX: clamp(base.eyeShiftX + (variant.eyeShiftXAdd ?? 0), -6, 6),
    blush: clamp(base.blush * (variant.blushMul ?? 1), 0.04, 0.84),
    mouth: feeding ? 'open' : (variant.mouth ?? base.mouth),
    glow,
    iris: evo ? mixColor(base.iris, evo.eyePrimary, 0.52) : base.iris,
    cheek: evo?.blush ?? '#ffbddb',
  };

  // Brows and lamp follow the given emotion even while the face sleeps.
  const browBase = browStyle(emotion, glow);
  const browOffset = variant.browAngleOffset ?? 0;
  const brow: BrowStyle = {
    ...browBase,
    y: clamp(browBase.y, 72, 90),
    leftAngle: clamp(browBase.leftAngle + browOffset, -28, 28),
    rightAngle: clamp(browBase.rightAngle - browOffset, -28, 28),
  };

  const lampBase = lampStyle(emotion);
  const motionBoost = evo?.motionBoost ?? 1;
  const lamp: AvatarLampState = {
    core: evo ? mixColor(lampBase.core, evo.lampCore, 0.6) : lampBase.core,
    mid: evo ? mixColor(lampBase.mid, evo.lampMid, 0.62) : lampBase.mid,
    rim: evo ? mixColor(lampBase.rim, evo.lampRim, 0.62) : lampBase.rim,
    halo: evo ? mixColor(lampBase.halo, evo.lampHalo, 0.66) : lampBase.halo,
    aura: clamp(lampBase.aura * (evo?.auraOpacityBoost ?? 1), 0.12, 0.84),
    speed: scaleDuration(lampBase.speed, motionBoost * (variant.lampSpeedMul ?? 1)),
    mode: variant.lampMode ?? lampBase.mode,
  };

  const earBase = earStyle(emotion);
  const earOffset = variant.earAngleOffset ?? 0;
  const ears: AvatarEarState = {
    mode: variant.earMode ?? earBase.mode,
    leftAngle: clamp(earBase.leftAngle - earOffset, -16, 16),
    rightAngle: clamp(earBase.rightAngle + earOffset, -16, 16),
    speed: scaleDuration(scaleDuration(earBase.speed, variant.earSpeedMul ?? 1), motionBoost),
    glowOpacity: earBase.glowOpacity,
  };

  return {
    feeding,
    sleeping,
    tier,
    face,
    brow,
    lamp,
    ears,
    motionClass: sleeping ? 'poddo-rest' : feeding ? 'poddo-feed' : variant.motionClass,
    glowStrength: glowBase(emotion) * (evo?.glowBoost ?? 1) * (variant.glowBoost ?? 1),
    tierIntensity: clamp(1 + tier * 0.09, 1, 2.4),
  };
}

// Ornament classes of the shell group by tier.
export function tierMotionClass(tier: number): string {
  const steps: readonly [number, string][] = [
    [12, 'poddo-tier-motion-5'],
    [8, 'poddo-tier-motion-4'],
    [5, 'poddo-tier-motion-3'],
    [3, 'poddo-tier-motion-2'],
    [1, 'poddo-tier-motion-1'],
  ];
  return steps.find(([min]) => tier >= min)?.[1] ?? '';
}
