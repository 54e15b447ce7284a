// Per-emotion face, lamp, brow and ear settings of the avatar.
import type { UiEmotion } from '../types/emotions';

export type AvatarMouth = 'open' | 'flat' | 'sad' | 'o' | 'grin' | 'beam' | 'smile' | 'tiny';
export type LampMode = 'idle' | 'talk' | 'think' | 'alert' | 'sleepy' | 'sad' | 'party';
export type EarMode = 'idle' | 'perk' | 'wiggle' | 'think' | 'alert' | 'droop';

export interface AvatarFace {
  eyeHeight: number;
  eyeWidth: number;
  eyeYOffset: number;
  leftEyeScale: number;
  rightEyeScale: number;
  eyeShiftX: number;
  mouth: AvatarMouth;
  glow: string;
  blush: number;
  iris: string;
}

type FaceRow = [number, number, number, number, number, number, AvatarMouth, string, number, string];

function face(row: FaceRow): AvatarFace {
  const [eyeHeight, eyeWidth, eyeYOffset, leftEyeScale, rightEyeScale, eyeShiftX, mouth, glow, blush, iris] = row;
  return { eyeHeight, eyeWidth, eyeYOffset, leftEyeScale, rightEyeScale, eyeShiftX, mouth, glow, blush, iris };
}

// eyeHeight, eyeWidth, eyeYOffset, leftEyeScale, rightEyeScale, eyeShiftX, mouth, glow, blush, iris
export const AVATAR_FACES: Readonly<Record<UiEmotion, AvatarFace>> = {
  idle: face([24, 24, 0, 1, 1, 0, 'tiny', '#4be5ff', 0.24, '#4bbdff']),
  blink: face([6, 25, 2, 1, 1, 0, 'smile', '#77dfff', 0.3, '#72b7ff']),
  listening: face([25, 24, -1, 1, 1, 1, 'tiny', '#53e8ff', 0.32, '#4ec8ff']),
  thinking: face([18, 23, 1, 0.85, 1.05, -2, 'flat', '#8ecfff', 0.14, '#74b8ff']),
  speaking: face([23, 24, 0, 1, 1, 0, 'open', '#53edff', 0.38, '#53ccff']),
  angry: face([19, 24, 2, 1, 1, 0, 'flat', '#ff8ea0', 0.06, '#7aa7ff']),
  happy: face([22, 25, 0, 1, 1, 0, 'beam', '#62f0ff', 0.62, '#5ad7ff']),
  confused: face([19, 23, 2, 0.86, 1.08, -2, 'tiny', '#a7c8ff', 0.2, '#7fb6ff']),
  sleepy: face([10, 25, 4, 1, 1, 0, 'flat', '#97b3da', 0.12, '#7ea5d0']),
  excited: face([29, 26, -2, 1, 1, 0, 'grin', '#5ef6ff', 0.7, '#5ce5ff']),
  sad: face([15, 22, 3, 1, 1, 0, 'sad', '#92b3d3', 0.1, '#7da8cc']),
  calm: face([18, 23, 2, 1, 1, 0, 'smile', '#87e8ff', 0.2, '#69ceff']),
  curious: face([24, 24, 0, 0.88, 1.08, 1, 'o', '#69d4ff', 0.24, '#67beff']),
  playful: face([24, 24, -1, 0.2, 1, 1, 'grin', '#6be9ff', 0.68, '#5dd7ff']),
  focused: face([14, 26, 1, 1, 1, 0, 'flat', '#4ec5ff', 0.08, '#4ea9ee']),
  surprised: face([30, 24, -1, 1, 1, 0, 'o', '#95ecff', 0.3, '#70d5ff']),
  worried: face([16, 22, 3, 1, 1, -1, 'sad', '#a4b9ce', 0.1, '#7fa3c2']),
  proud: face([24, 25, -1, 1, 1, 0, 'smile', '#56e7ff', 0.55, '#58d4ff']),
};

export function avatarFace(emotion: string): AvatarFace {
  return Object.prototype.hasOwnProperty.call(AVATAR_FACES, emotion)
    ? AVATAR_FACES[emotion as UiEmotion]
    : AVATAR_FACES.idle;
}

export interface LampStyle {
  core: string;
  mid: string;
  rim: string;
  halo: string;
  speed: string;
  aura: number;
  mode: LampMode;
}

export interface BrowStyle {
  y: number;
  width: number;
  thickness: number;
  leftAngle: number;
  rightAngle: number;
  opacity: number;
  color: string;
}

export interface EarStyle {
  mode: EarMode;
  leftAngle: number;
  rightAngle: number;
  speed: string;
  glowOpacity: number;
}

// Rows are tried in order; the row without emotions is the fallback.
const LAMP_STYLES: readonly { emotions: readonly string[]; style: LampStyle }[] = [
  { emotions: ['angry'], style: { core: '#ffe8f0', mid: '#fb7185', rim: '#e11d48', halo: '#fb7185', speed: '0.65s', aura: 0.42, mode: 'alert' } },
  { emotions: ['sad'], style: { core: '#ecfeff', mid: '#7dd3fc', rim: '#3b82f6', halo: '#93c5fd', speed: '2.2s', aura: 0.18, mode: 'sad' } },
  { emotions: ['sleepy'], style: { core: '#ecfeff', mid: '#67e8f9', rim: '#0891b2', halo: '#22d3ee', speed: '2.9s', aura: 0.16, mode: 'sleepy' } },
  { emotions: ['excited', 'playful'], style: { core: '#fff7cc', mid: '#facc15', rim: '#fb7185', halo: '#f59e0b', speed: '0.48s', aura: 0.5, mode: 'party' } },
  { emotions: ['speaking', 'listening'], style: { core: '#f0f9ff', mid: '#38bdf8', rim: '#0ea5e9', halo: '#22d3ee', speed: '0.84s', aura: 0.38, mode: 'talk' } },
  { emotions: ['thinking', 'focused'], style: { core: '#f0f9ff', mid: '#a78bfa', rim: '#6366f1', halo: '#818cf8', speed: '1.6s', aura: 0.3, mode: 'think' } },
  { emotions: [], style: { core: '#fffde8', mid: '#fde047', rim: '#f59e0b', halo: '#fbbf24', speed: '1.2s', aura: 0.34, mode: 'idle' } },
];

// A null colour stands for the face's current glow colour.
const BROW_STYLES: readonly { emotions: readonly string[]; style: Omit<BrowStyle, 'color'> & { color: string | null } }[] = [
  { emotions: ['angry'], style: { y: 80, width: 34, thickness: 4.8, leftAngle: 18, rightAngle: -18, opacity: 0.95, color: '#ff9cad' } },
  { emotions: ['worried'], style: { y: 79, width: 31, thickness: 4, leftAngle: -14, rightAngle: 14, opacity: 0.84, color: '#b8c7da' } },
  { emotions: ['sad', 'sleepy'], style: { y: 81, width: 30, thickness: 3.8, leftAngle: -9, rightAngle: 9, opacity: 0.76, color: '#b8c2d8' } },
  { emotions: ['happy', 'playful', 'excited'], style: { y: 78, width: 28, thickness: 3.6, leftAngle: 8, rightAngle: -8, opacity: 0.82, color: '#d5eeff' } },
  { emotions: ['focused'], style: { y: 79, width: 32, thickness: 4.2, leftAngle: 6, rightAngle: -6, opacity: 0.9, color: '#cde6ff' } },
  { emotions: ['blink'], style: { y: 80, width: 30, thickness: 3.4, leftAngle: 0, rightAngle: 0, opacity: 0.54, color: '#d8e9ff' } },
  { emotions: [], style: { y: 79, width: 29, thickness: 3.7, leftAngle: 3, rightAngle: -3, opacity: 0.78, color: null } },
];

const EAR_STYLES: readonly { emotions: readonly string[]; style: EarStyle }[] = [
  { emotions: ['excited', 'playful', 'happy'], style: { mode: 'wiggle', leftAngle: -6, rightAngle: 6, speed: '0.62s', glowOpacity: 1 } },
  { emotions: ['angry'], style: { mode: 'alert', leftAngle: -10, rightAngle: 10, speed: '0.55s', glowOpacity: 0.86 } },
  { emotions: ['thinking', 'focused', 'curious', 'confused'], style: { mode: 'think', leftAngle: -4, rightAngle: 4, speed: '1.24s', glowOpacity: 0.9 } },
  { emotions: ['sleepy', 'sad'], style: { mode: 'droop', leftAngle: 4, rightAngle: -4, speed: '1.9s', glowOpacity: 0.72 } },
  { emotions: ['speaking', 'listening'], style: { mode: 'perk', leftAngle: -2, rightAngle: 2, speed: '0.82s', glowOpacity: 0.94 } },
  { emotions: [], style: { mode: 'idle', leftAngle: 0, rightAngle: 0, speed: '1.3s', glowOpacity: 0.88 } },
];

function rowFor<T>(rows: readonly { emotions: readonly string[]; style: T }[], emotion: string): T {
  const hit = rows.find((row) => row.emotions.includes(emotion)) ?? rows.find((row) => row.emotions.length === 0);
  return (hit ?? rows[rows.length - 1]).style;
}

export function lampStyle(emotion: string): LampStyle {
  return rowFor(LAMP_STYLES, emotion);
}

export function browStyle(emotion: string, glow: string): BrowStyle {
  const style = rowFor(BROW_STYLES, emotion);
  return { ...style, color: style.color ?? glow };
}

export function earStyle(emotion: string): EarStyle {
  return rowFor(EAR_STYLES, emotion);
}
