// The pet's voices: the profiles the core knows and their names on screen.
import type { Bilingual } from './language';

export const VOICE_PROFILES = ['robot_f1', 'robot_f2', 'robot_m1', 'robot_m2', 'robot_x1'] as const;
export type VoiceProfile = (typeof VOICE_PROFILES)[number];

export const DEFAULT_VOICE_PROFILE: VoiceProfile = 'robot_f1';

export const isVoiceProfile = (value: unknown): value is VoiceProfile => typeof value === 'string' && (VOICE_PROFILES as readonly string[]).includes(value);

export const VOICE_LABELS: Readonly<Record<VoiceProfile, Bilingual<string>>> = {
  robot_f1: { id: 'Robot Wanita A (imut & gembira)', en: 'Robot Female A (cute & cheerful)' },
  robot_f2: { id: 'Robot Wanita B (lembut & manis)', en: 'Robot Female B (soft & sweet)' },
  robot_m1: { id: 'Robot Pria A (hangat & ramah)', en: 'Robot Male A (warm & friendly)' },
  robot_m2: { id: 'Robot Pria B (aktif & seru)', en: 'Robot Male B (playful & energetic)' },
  robot_x1: { id: 'Robot Netral (kecil & playful)', en: 'Robot Neutral (tiny playful)' },
};

// The label of a stored voice; one the list does not know is named as the neutral voice.
export const voiceLabelOf = (voice: string): Bilingual<string> => (isVoiceProfile(voice) ? VOICE_LABELS[voice] : VOICE_LABELS.robot_x1);
