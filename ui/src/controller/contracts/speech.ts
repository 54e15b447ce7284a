// The ports of sound effects and speech.
import type { AppConfig } from '../../types/records';
import type { ControllerApi } from './controllerApi';
import type { VoicePreviewChoice } from './onboarding';

export interface SoundPort {
  playSound(name: string, enabled: boolean, volume: number): void;
  playEmotionSound(emotion: string, enabled: boolean, volume: number): void;
  // The music of a performance; `durationMs` is how long it plays.
  playPerformanceMusic(request: { kind: string; enabled: boolean; voiceProfile: string; volumeMultiplier?: number; variationIndex: number }): {
    started: boolean;
    durationMs: number;
  };
  stopPerformanceSounds(): void;
}

// Whether speech audio started; "no_service" when the core has no speech service configured.
export type SpeechResult = 'played' | 'not_played' | 'no_service';

export interface SpeechPort {
  // In the given preferences, else the current ones.
  speakReply(api: ControllerApi, text: string, emotion: string, preferences?: AppConfig): void;
  animateSpeaking(api: ControllerApi, text: string, emotion: string, rate?: number): void;
  stopSpeech(api: ControllerApi, emotion?: string): void;
  // The panel's preview (no choice), resolving once audio started or could not, or the
  // onboarding preview of a language and voice, which resolves when it is over; null when
  // nothing started.
  previewVoice(api: ControllerApi, choice?: VoicePreviewChoice): Promise<SpeechResult> | null;
  // Speech audio playing or the speaking animation running.
  isSpeaking(): boolean;
  // Speech audio playing.
  playingAudio(): boolean;
}
