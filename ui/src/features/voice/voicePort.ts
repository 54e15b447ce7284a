// Voice input: no capture path yet, so no turn ever runs.
import type { VoicePort } from '../../controller/contracts';

const nothing = () => {};

export const voicePort: VoicePort = {
  startVoiceTurn: nothing,
  endVoiceTurn: nothing,
  setAlwaysOnMic: nothing,
  abort: nothing,
  isTurnRunning: () => false,
  captureAvailable: () => false,
};
