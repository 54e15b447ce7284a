// Argument shaping for the core commands: rounding (halves upward), then clamping.
import { CLOUD_COUNTER_MAX, type ChallengeOutcome, type CloudProgress, type PreferencesForm, type ReactionPenalty } from '../types/commands';
import { clamp, isFiniteNumber } from '../types/numbers';
import { outputVolumeOf, speechRateOf } from '../types/preferences';

export const DEVICE_ID_MAX_CHARS = 240;

// Math.round already rounds halves toward +Infinity; -0 becomes 0 so JSON never shows it.
const roundHalfUp = (value: number): number => Math.round(value) + 0;

// A finite number is rounded and clamped; anything else counts as `fallback`.
export function roundedIn(value: unknown, min: number, max: number, fallback = 0): number {
  return isFiniteNumber(value) ? clamp(roundHalfUp(value), min, max) : fallback;
}

// Trimmed and cut to 240 characters; blank or absent is null.
export function shapeDeviceId(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  if (trimmed === '') return null;
  const chars = Array.from(trimmed);
  return chars.length > DEVICE_ID_MAX_CHARS ? chars.slice(0, DEVICE_ID_MAX_CHARS).join('') : trimmed;
}

// Leaves out the keys whose value is undefined.
export function definedOnly(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

export function shapePreferences(form: PreferencesForm): PreferencesForm {
  return definedOnly({
    language: form.language,
    userName: form.userName,
    userAbout: form.userAbout,
    poddoName: form.poddoName,
    muted: form.muted,
    soundEffectsEnabled: form.soundEffectsEnabled,
    voiceProfile: form.voiceProfile,
    personalityStyle: form.personalityStyle,
    communicationStyle: form.communicationStyle,
    micInputDeviceId: shapeDeviceId(form.micInputDeviceId),
    speakerOutputDeviceId: shapeDeviceId(form.speakerOutputDeviceId),
    outputVolume: outputVolumeOf(form.outputVolume),
    speechRate: speechRateOf(form.speechRate),
    autoStart: Boolean(form.autoStart),
  }) as unknown as PreferencesForm;
}

export interface ShapedChallengeOutcome {
  success: boolean;
  energyGain: number;
  xpGain: number;
  bondGain: number;
}

export function shapeChallengeOutcome(outcome: ChallengeOutcome): ShapedChallengeOutcome {
  return {
    success: Boolean(outcome.success),
    energyGain: roundedIn(outcome.energyGain, 0, 40),
    xpGain: roundedIn(outcome.xpGain, 0, 180),
    bondGain: roundedIn(outcome.bondGain, 0, 20),
  };
}

export interface ShapedReactionPenalty {
  bondDelta: number;
  moodOverride: string | null;
}

export function shapeReactionPenalty(penalty: ReactionPenalty): ShapedReactionPenalty {
  return {
    bondDelta: roundedIn(penalty.bondDelta, -12, 8),
    moodOverride: typeof penalty.moodOverride === 'string' ? penalty.moodOverride : null,
  };
}

// Which cloud values count and their bounds; a value that does not count is left out.
const CLOUD_NUMBERS: ReadonlyArray<{ key: Exclude<keyof CloudProgress, 'mood'>; min: number; max: number }> = [
  { key: 'level', min: 1, max: CLOUD_COUNTER_MAX },
  { key: 'levelXp', min: 0, max: CLOUD_COUNTER_MAX },
  { key: 'bondLevel', min: 0, max: 100 },
  { key: 'conversationCount', min: 0, max: CLOUD_COUNTER_MAX },
  { key: 'activeDays', min: 1, max: CLOUD_COUNTER_MAX },
  { key: 'hunger', min: 0, max: 100 },
  { key: 'energy', min: 0, max: 100 },
];

// Null when none of the eight values counts (then no command is sent).
export function shapeCloudProgress(cloud: CloudProgress): CloudProgress | null {
  const out: CloudProgress = {};
  let counted = 0;
  for (const { key, min, max } of CLOUD_NUMBERS) {
    const value = cloud[key];
    if (!isFiniteNumber(value)) continue;
    out[key] = clamp(roundHalfUp(value), min, max);
    counted += 1;
  }
  if (typeof cloud.mood === 'string' && cloud.mood.trim() !== '') {
    out.mood = cloud.mood.trim();
    counted += 1;
  }
  return counted === 0 ? null : out;
}
