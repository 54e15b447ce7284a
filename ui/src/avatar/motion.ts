// Motion variants of the avatar: body classes and small face, lamp and ear adjustments.
import type { AvatarMouth, EarMode, LampMode } from './faces';

export interface MotionOverrides {
  mouth?: AvatarMouth;
  eyeHeightMul?: number;
  eyeWidthMul?: number;
  eyeYOffsetShift?: number;
  eyeShiftXAdd?: number;
  blushMul?: number;
  lampMode?: LampMode;
  lampSpeedMul?: number;
  earMode?: EarMode;
  earSpeedMul?: number;
  earAngleOffset?: number;
  browAngleOffset?: number;
  glowBoost?: number;
}

export interface MotionVariant extends MotionOverrides {
  // Style class put on the avatar's box; empty for none.
  motionClass: string;
}

export type MotionGroup = 'idle' | 'happy' | 'speaking' | 'thinking' | 'soft' | 'alert' | 'surprised';

const GROUP_OF: Readonly<Record<string, MotionGroup>> = {
  happy: 'happy',
  playful: 'happy',
  excited: 'happy',
  proud: 'happy',
  speaking: 'speaking',
  listening: 'speaking',
  thinking: 'thinking',
  focused: 'thinking',
  curious: 'thinking',
  confused: 'thinking',
  calm: 'thinking',
  sad: 'soft',
  sleepy: 'soft',
  worried: 'soft',
  angry: 'alert',
  surprised: 'surprised',
};

export function motionGroup(emotion: string): MotionGroup {
  return Object.prototype.hasOwnProperty.call(GROUP_OF, emotion) ? GROUP_OF[emotion] : 'idle';
}

function v(motionClass: string, overrides: MotionOverrides = {}): MotionVariant {
  return { motionClass: motionClass ? `poddo-${motionClass}` : '', ...overrides };
}

export const BASE_MOTION_VARIANTS: Readonly<Record<MotionGroup, readonly MotionVariant[]>> = {
  idle: [
    v('', { lampSpeedMul: 1, earSpeedMul: 1 }),
    v('idle-tilt', { eyeYOffsetShift: -1, lampSpeedMul: 1.08, browAngleOffset: 2 }),
    v('idle-bounce', { eyeHeightMul: 1.04, lampSpeedMul: 0.92, earSpeedMul: 0.9, blushMul: 1.08 }),
    v('idle-zigzag', { eyeShiftXAdd: 1, lampSpeedMul: 0.88, earAngleOffset: 2, browAngleOffset: 3 }),
    v('idle-diagonal', { eyeShiftXAdd: -1, lampSpeedMul: 1.16, earAngleOffset: -2, browAngleOffset: -2 }),
  ],
  happy: [
    v('dance', { mouth: 'beam', lampMode: 'party', lampSpeedMul: 0.86, earSpeedMul: 0.82, earAngleOffset: 3, glowBoost: 1.08 }),
    v('show', { mouth: 'grin', lampMode: 'party', lampSpeedMul: 0.74, earSpeedMul: 0.72, earAngleOffset: 5, browAngleOffset: 3, glowBoost: 1.14 }),
    v('idle-bounce', { mouth: 'smile', eyeHeightMul: 1.08, lampMode: 'party', lampSpeedMul: 0.78, earSpeedMul: 0.8, blushMul: 1.16 }),
    v('idle-orbit', { mouth: 'grin', eyeShiftXAdd: 1, lampMode: 'party', lampSpeedMul: 0.68, browAngleOffset: 5, glowBoost: 1.12 }),
    v('spin', { mouth: 'beam', lampMode: 'party', lampSpeedMul: 0.58, earSpeedMul: 0.66, glowBoost: 1.2 }),
  ],
  speaking: [
    v('sing', { mouth: 'open', lampMode: 'talk', lampSpeedMul: 1, earSpeedMul: 1 }),
    v('sing-lg', { mouth: 'open', eyeHeightMul: 1.04, lampMode: 'talk', lampSpeedMul: 0.86, earSpeedMul: 0.9 }),
    v('show', { mouth: 'grin', lampMode: 'talk', lampSpeedMul: 0.9, earAngleOffset: 2, browAngleOffset: 2 }),
    v('idle-bounce', { mouth: 'o', lampMode: 'talk', lampSpeedMul: 1.1, earSpeedMul: 1.06 }),
    v('idle-tilt', { mouth: 'smile', lampMode: 'talk', lampSpeedMul: 0.94, browAngleOffset: 2, glowBoost: 1.04 }),
  ],
  thinking: [
    v('idle-tilt', { mouth: 'flat', lampMode: 'think', lampSpeedMul: 1, earSpeedMul: 1, browAngleOffset: 1 }),
    v('idle-diagonal', { mouth: 'tiny', lampMode: 'think', eyeShiftXAdd: -1, lampSpeedMul: 0.9, browAngleOffset: 2 }),
    v('idle-orbit', { mouth: 'o', lampMode: 'think', eyeShiftXAdd: 2, earSpeedMul: 1.06, glowBoost: 1.04 }),
    v('idle-zigzag', { mouth: 'flat', lampMode: 'think', eyeHeightMul: 0.96, earAngleOffset: 2, browAngleOffset: -1 }),
    v('', { mouth: 'smile', lampMode: 'think', lampSpeedMul: 1.22, browAngleOffset: -2, eyeYOffsetShift: 1 }),
  ],
  soft: [
    v('idle-tilt', { mouth: 'sad', lampMode: 'sad', lampSpeedMul: 1.2, earSpeedMul: 1.2, earAngleOffset: 2 }),
    v('idle-diagonal', { mouth: 'flat', lampMode: 'sleepy', lampSpeedMul: 1.35, earMode: 'droop', eyeHeightMul: 0.9, eyeYOffsetShift: 2 }),
    v('', { mouth: 'sad', lampMode: 'sad', lampSpeedMul: 1.16, eyeHeightMul: 0.92, browAngleOffset: -2 }),
    v('idle-orbit', { mouth: 'tiny', lampMode: 'sleepy', lampSpeedMul: 1.44, earSpeedMul: 1.3, browAngleOffset: -1 }),
    v('idle-bounce', { mouth: 'flat', lampMode: 'sad', lampSpeedMul: 1.28, eyeWidthMul: 0.96, blushMul: 0.78 }),
  ],
  alert: [
    v('show', { mouth: 'flat', lampMode: 'alert', lampSpeedMul: 0.8, earMode: 'alert', earAngleOffset: 3, browAngleOffset: 4 }),
    v('idle-zigzag', { mouth: 'flat', lampMode: 'alert', lampSpeedMul: 0.72, earMode: 'alert', browAngleOffset: 6 }),
    v('idle-bounce', { mouth: 'open', lampMode: 'alert', lampSpeedMul: 0.66, earMode: 'alert', earAngleOffset: 5, glowBoost: 1.1 }),
    v('spin', { mouth: 'o', lampMode: 'alert', lampSpeedMul: 0.62, earMode: 'alert', browAngleOffset: 7, glowBoost: 1.16 }),
    v('idle-tilt', { mouth: 'flat', lampMode: 'alert', lampSpeedMul: 0.9, earMode: 'alert', browAngleOffset: 5 }),
  ],
  surprised: [
    v('show', { mouth: 'o', lampMode: 'alert', lampSpeedMul: 0.72, earMode: 'perk', earAngleOffset: 3, glowBoost: 1.08 }),
    v('idle-bounce', { mouth: 'o', lampMode: 'talk', lampSpeedMul: 0.84, eyeHeightMul: 1.1, browAngleOffset: 2 }),
    v('spin', { mouth: 'open', lampMode: 'party', lampSpeedMul: 0.68, earMode: 'alert', earAngleOffset: 4, glowBoost: 1.14 }),
    v('idle-orbit', { mouth: 'grin', lampMode: 'talk', lampSpeedMul: 0.9, eyeShiftXAdd: 1, blushMul: 1.18 }),
    v('idle-tilt', { mouth: 'smile', lampMode: 'think', lampSpeedMul: 1.06, browAngleOffset: -2 }),
  ],
};

// One extra variant per tier threshold reached: the named groups get their own variant, the
// other groups the shared one (with a few group-specific additions).
export const TIER_MOTION_ADDITIONS: readonly {
  minTier: number;
  motionClass: string;
  groups: readonly MotionGroup[];
  named: MotionOverrides;
  other: MotionOverrides;
  otherByGroup?: Partial<Record<MotionGroup, MotionOverrides>>;
}[] = [
  {
    minTier: 1,
    motionClass: 'poddo-tier-wave',
    groups: ['soft'],
    named: { mouth: 'sad', lampSpeedMul: 1.12, earSpeedMul: 1.12, glowBoost: 1.04 },
    other: { lampSpeedMul: 0.94, earSpeedMul: 0.92, glowBoost: 1.06 },
  },
  {
    minTier: 3,
    motionClass: 'poddo-tier-glide',
    groups: ['speaking', 'happy'],
    named: { mouth: 'grin', lampMode: 'party', lampSpeedMul: 0.8, glowBoost: 1.12, earAngleOffset: 3 },
    other: { lampSpeedMul: 0.88, glowBoost: 1.1, eyeShiftXAdd: 1 },
  },
  {
    minTier: 5,
    motionClass: 'poddo-tier-burst',
    groups: ['alert'],
    named: { mouth: 'flat', lampMode: 'alert', lampSpeedMul: 0.66, browAngleOffset: 7, glowBoost: 1.16 },
    other: { lampSpeedMul: 0.72, glowBoost: 1.14, blushMul: 1.1 },
    otherByGroup: { happy: { lampMode: 'party' } },
  },
  {
    minTier: 8,
    motionClass: 'poddo-tier-prism',
    groups: ['soft'],
    named: { mouth: 'tiny', lampMode: 'sleepy', lampSpeedMul: 1.2, glowBoost: 1.08, eyeHeightMul: 0.92 },
    other: { lampMode: 'party', lampSpeedMul: 0.6, glowBoost: 1.18, earAngleOffset: 4 },
    otherByGroup: { speaking: { mouth: 'open' } },
  },
  {
    minTier: 12,
    motionClass: 'poddo-tier-chaos',
    groups: ['thinking'],
    named: { mouth: 'o', lampMode: 'think', lampSpeedMul: 0.68, eyeShiftXAdd: 2, glowBoost: 1.2, browAngleOffset: 3 },
    other: { lampMode: 'party', lampSpeedMul: 0.56, glowBoost: 1.22, earAngleOffset: 5 },
    otherByGroup: { soft: { lampMode: 'sad' } },
  },
];

// The group's five base variants plus one per tier threshold reached (5 to 10 entries).
export function avatarMotionSet(emotion: string, tier: number): MotionVariant[] {
  const group = motionGroup(emotion);
  const list = BASE_MOTION_VARIANTS[group].slice();
  for (const addition of TIER_MOTION_ADDITIONS) {
    if (!(tier >= addition.minTier)) continue;
    const overrides = addition.groups.includes(group)
      ? addition.named
      : { ...addition.other, ...addition.otherByGroup?.[group] };
    list.push({ motionClass: addition.motionClass, ...overrides });
  }
  return list;
}

// A uniformly drawn index other than the current one (0 for a single entry).
export function pickOtherIndex(current: number, count: number, random: () => number = Math.random): number {
  const n = Math.max(1, Math.floor(count) || 1);
  if (n === 1) return 0;
  const r = Math.floor(random() * n);
  if (r !== current) return r;
  return (r + 1 + Math.floor(random() * (n - 1))) % n;
}

export interface BodyShape {
  width: number;
  height: number;
  roundness: number;
  shift: number;
}

export const BODY_SHAPES: readonly BodyShape[] = [
  { width: 1, height: 1, roundness: 1, shift: 0 },
  { width: 1.06, height: 0.97, roundness: 1.06, shift: 0.6 },
  { width: 0.96, height: 1.05, roundness: 0.94, shift: -0.5 },
  { width: 1.03, height: 1.01, roundness: 1.13, shift: 0.2 },
  { width: 0.94, height: 0.95, roundness: 1.02, shift: 0.9 },
];
