// The pet's size on screen: a base size times the character scale of the window settings.
import { clamp, isFiniteNumber } from '../types/numbers';

export const PET_BASE_SIZE = 188;
export const CHARACTER_SCALE_MIN = 0.55;
export const CHARACTER_SCALE_MAX = 1.8;

export function characterScaleOf(scale: number | null | undefined): number {
  return clamp(isFiniteNumber(scale) ? scale : 1, CHARACTER_SCALE_MIN, CHARACTER_SCALE_MAX);
}

export function petSizeOf(characterScale: number): number {
  return Math.round(PET_BASE_SIZE * characterScale);
}
