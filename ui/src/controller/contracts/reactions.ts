// The ports of the pet's reactions and of the chat challenges.
import type { ControllerApi, PerformanceSource } from './controllerApi';

export interface ReactionsPort {
  onInteraction(api: ControllerApi): void;
  onTap(api: ControllerApi): void;
  onDrag(api: ControllerApi, distance: number): void;
  onPetAction(api: ControllerApi, action: 'feed' | 'rest' | 'play'): Promise<void>;
  startPerformance(api: ControllerApi, kind: string, source?: PerformanceSource): void;
  stopPerformance(api: ControllerApi, emotion?: string): void;
  performanceLine?(api: ControllerApi, phase: 'start' | 'finish', kind: string, seed: number): string;
  // Random move, performance and their timers stopped (mute, unload).
  stopAll(api: ControllerApi): void;
  // A running random move ends (the panel, a mini-game, a message or a voice turn took over).
  cancelMove(api: ControllerApi): void;
  // The pet's activity changed after start-up (a meal or a rest ended, a new one began).
  onActivityChange(api: ControllerApi, from: string, to: string): void;
}

// The chat challenges the pet offers: the answer to one, and its end when the pet gets busy.
export interface ChallengePort {
  answer(api: ControllerApi, text: string): Promise<void> | null;
  drop(api: ControllerApi, waitMs: number): void;
  onActivityChange(api: ControllerApi, from: string, to: string): void;
}
