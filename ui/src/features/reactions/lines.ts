// Shared shapes of the reaction line tables.
export type { Bilingual } from '../../types/language';

export type ReactionActivity = 'feeding' | 'resting' | 'forced_sleep';
export type BusyTone = 'calm' | 'angry';
export type PersonalityStyle = 'work' | 'heart' | 'balance';
export type CommunicationStyle = 'formal' | 'casual' | 'slang';
export type PerformanceKind = 'dance' | 'sing' | 'sing_dance' | 'spin' | 'trick_show';
export type RandomMoveKind = 'zigzag' | 'diagonal' | 'bounce' | 'tilt' | 'orbit';
export type RandomActionKind = RandomMoveKind | PerformanceKind;

export const PERFORMANCE_KINDS: readonly PerformanceKind[] = ['dance', 'sing', 'sing_dance', 'spin', 'trick_show'];
export const RANDOM_MOVE_KINDS: readonly RandomMoveKind[] = ['zigzag', 'diagonal', 'bounce', 'tilt', 'orbit'];
