// The browser-mode engine: the twin of every core command the bridge can call without the shell.
import type { CoreTwins } from '../types/commands';
import { sendChatMessage } from './chat';
import {
  applyChallengeOutcome,
  applyCompanionReactionPenalty,
  bootstrap,
  captureWindowState,
  completeOnboarding,
  exportBackup,
  importBackup,
  mergeCloudProfileProgress,
  readAutoStart,
  resetLocalAccount,
  setAutoStart,
  updateAlwaysOnTop,
  updatePreferences,
} from './commands';
import { performPetAction } from './petAction';
import { generateProactiveEvent } from './proactive';

// Each twin runs to its end synchronously, so no two twins interleave on one page; a thrown
// error (an unreadable backup, a failed storage write) becomes the promise's rejection.
function twin<A extends unknown[], R>(run: (...args: A) => R): (...args: A) => Promise<R> {
  return (...args: A) => new Promise<R>((resolve) => resolve(run(...args)));
}

export const browserEngine: CoreTwins = {
  bootstrapBexo: twin(bootstrap),
  exportLocalBackup: twin(exportBackup),
  importLocalBackup: twin(importBackup),
  completeOnboarding: twin(completeOnboarding),
  updatePreferences: twin(updatePreferences),
  applyChallengeOutcome: twin(applyChallengeOutcome),
  applyCompanionReactionPenalty: twin(applyCompanionReactionPenalty),
  mergeCloudProfileProgress: twin(mergeCloudProfileProgress),
  performPetAction: twin(performPetAction),
  generateProactiveEvent: twin(generateProactiveEvent),
  captureWindowState: twin(captureWindowState),
  updateAlwaysOnTop: twin(updateAlwaysOnTop),
  resetLocalAccount: twin(resetLocalAccount),
  sendChatMessage: twin(sendChatMessage),
  setAutoStart: twin(setAutoStart),
  readAutoStart: twin(readAutoStart),
};

export { engineNow, engineRandom, resetEngineSeams, setEngineSeams } from './clock';
export type { EngineSeams } from './clock';
export { setEngineStorage, UNREADABLE_KEY_PREFIX } from './storage';
export { LEGACY_STORAGE_KEYS, STORAGE_KEY } from './state';
export type { BrowserEngineState, EngineProfile } from './state';
export { BACKUP_FORMAT, BACKUP_PREFIX } from './backup';
export { refreshEngineProfile, deriveMood } from './timeStep';
