// Body geometry of the avatar in drawing units (view box x 0..260, y -34..204).
import { clamp } from '../types/numbers';
import { fnv1a32 } from './seededRandom';
import { BODY_SHAPES } from './motion';

export const CENTER_X = 130;

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

export interface BodyLayout {
  shell: Box;
  rim: Box;
  screen: Box;
  // Half the distance between the eye centres.
  eyeSpacing: number;
  eyeY: number;
  cheekOffset: number;
  cheekY: number;
  // Where the brow line sits before the brow style and the eye offset move it.
  browAnchorY: number;
  earY: number;
  earLeftX: number;
  earRightX: number;
}

export function avatarShapeIndex(variantKey: string | null | undefined, tier: number): number {
  return fnv1a32(`${variantKey || 'base'}::${tier}`) % BODY_SHAPES.length;
}

export function bodyLayout(shapeIndex: number, tier: number): BodyLayout {
  const shape = BODY_SHAPES[shapeIndex] ?? BODY_SHAPES[0];
  const j = Math.min(1.2, tier * 0.08);
  const W = clamp(152 * (shape.width + j * 0.032), 138, 188);
  const H = clamp(168 * (shape.height + j * 0.028), 150, 198);
  const Rr = clamp(52 * (shape.roundness + j * 0.055), 42, 74);
  const x0 = CENTER_X - W / 2;
  const y0 = 28 + shape.shift - j * 0.8;
  const shell: Box = { x: x0, y: y0, width: W, height: H, radius: Rr };

  const rimInsetX = clamp(W * 0.078, 9, 16);
  const rimInsetY = clamp(H * 0.083, 10, 18);
  const rim: Box = {
    x: x0 + rimInsetX,
    y: y0 + rimInsetY,
    width: W - 2 * rimInsetX,
    height: H - 2 * rimInsetY,
    radius: clamp(Rr - 12, 30, 64),
  };

  const screenInsetX = clamp(rim.width * 0.06, 6, 10);
  const screenInsetY = clamp(rim.height * 0.058, 6, 10);
  const screen: Box = {
    x: rim.x + screenInsetX,
    y: rim.y + screenInsetY,
    width: rim.width - 2 * screenInsetX,
    height: rim.height - 2 * screenInsetY,
    radius: clamp(rim.radius - 8, 24, 54),
  };

  return {
    shell,
    rim,
    screen,
    eyeSpacing: clamp(screen.width * 0.196, 19, 29),
    eyeY: screen.y + screen.height * 0.4,
    cheekOffset: clamp(screen.width * 0.27, 26, 34),
    cheekY: screen.y + screen.height * 0.72,
    browAnchorY: clamp(screen.y + screen.height * 0.24, 74, 93),
    earY: y0 + H * 0.44,
    earLeftX: x0 - 4.2,
    earRightX: x0 + W + 4.2,
  };
}

export interface EyeGeometry {
  rx: number;
  ry: number;
  // Look offset per unit of look direction.
  lookX: number;
  lookY: number;
}

// Iris radii of one eye of width w, height h and eye scale k (the scale narrows vertically only).
export function eyeGeometry(w: number, h: number, k: number): EyeGeometry {
  const b = Math.max(5, h * k * 1.52);
  const a = Math.max(7, w * 1.45);
  const rx = Math.max(4, a * 0.47);
  const ry = Math.max(3, b * 0.51);
  return { rx, ry, lookX: Math.max(1.8, rx * 0.24), lookY: Math.max(1.4, ry * 0.21) };
}

// One axis of the look direction from the pointer offset and the box radius.
export function shapeLookAxis(offset: number, radius: number): number {
  const unit = clamp(radius > 0 ? offset / radius : 0, -1, 1);
  const curved = Math.sign(unit) * Math.pow(Math.abs(unit), 0.76);
  return clamp(curved * 1.08, -1, 1);
}

export interface RectLike {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function lookTarget(rect: RectLike, clientX: number, clientY: number): { x: number; y: number } {
  const cx = rect.left + rect.width / 2;
  const cy = rect.top + rect.height * 0.52;
  const rx = Math.max(16, rect.width * 0.44);
  const ry = Math.max(16, rect.height * 0.46);
  return { x: shapeLookAxis(clientX - cx, rx), y: shapeLookAxis(clientY - cy, ry) };
}
