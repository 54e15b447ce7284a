// The microphone's failures in the pet's words, by the error's name.

const ROWS: ReadonlyArray<{ names: readonly string[]; chosen: string; none: string }> = [
  {
    names: ['notallowederror', 'securityerror'],
    chosen: 'Microphone permission is denied. Enable mic access for Kivoro in system/browser settings.',
    none: 'Microphone permission is denied. Enable mic access for Kivoro in system/browser settings.',
  },
  {
    names: ['notfounderror', 'devicesnotfounderror'],
    chosen: 'Selected microphone was not found. I will switch to system default.',
    none: 'No microphone device was detected.',
  },
  {
    names: ['notreadableerror', 'trackstarterror'],
    chosen: 'Microphone is busy or unavailable. Close other apps using the mic and try again.',
    none: 'Microphone is busy or unavailable. Close other apps using the mic and try again.',
  },
  {
    names: ['overconstrainederror', 'constraintnotsatisfiederror'],
    chosen: 'Mic constraints do not match the selected device. Please choose another one.',
    none: 'Mic constraints do not match the selected device. Please choose another one.',
  },
];

export function errorName(error: unknown): string {
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : '';
  return typeof name === 'string' ? name.toLowerCase() : '';
}

export function isPermissionError(error: unknown): boolean {
  const name = errorName(error);
  return name === 'notallowederror' || name === 'securityerror';
}

export function microphoneErrorText(error: unknown, deviceChosen: boolean): string {
  const name = errorName(error);
  const row = ROWS.find((r) => r.names.includes(name));
  if (row) return deviceChosen ? row.chosen : row.none;
  return deviceChosen
    ? 'Selected microphone is not accessible. Please choose another mic device.'
    : 'Microphone is not accessible. Check microphone permission and try again.';
}

const RECOGNITION_ERRORS: Readonly<Record<string, string>> = {
  'not-allowed': 'Microphone permission is denied. Please enable mic access for Kivoro.',
  'service-not-allowed': 'Microphone permission is denied. Please enable mic access for Kivoro.',
  'audio-capture': 'Microphone is not detected or currently used by another app.',
  'no-speech': 'I did not hear your voice. Please speak closer to the mic.',
};

export function recognitionErrorText(code: string): string {
  return RECOGNITION_ERRORS[code] ?? 'Sorry, I could not catch the voice input.';
}
