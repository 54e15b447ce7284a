// Where the features meet: each port of the controller from the feature that implements it.
import type { ControllerPorts } from './controller/contracts';
import { addChatAttachments } from './features/attachments';
import { chatPort } from './features/chat';
import { accountErrorText, cloudPort, cloudRestore, cloudTimers } from './features/cloud';
import { challengeFlow, gameTimers } from './features/games';
import { Onboarding, submitOnboardingWith } from './features/onboarding';
import { Panel } from './features/panel';
import { reactionsPort, reactionTimers } from './features/reactions';
import { accountFlowsWith } from './features/settings';
import { FriendChatScope } from './features/social';
import { soundPort, speechPort } from './features/speech';
import { voicePort } from './features/voice';
import { panelOverlays } from './panelOverlays';

export const appPorts: ControllerPorts = {
  sounds: soundPort,
  speech: speechPort,
  chat: { ...chatPort, addChatAttachments },
  reactions: reactionsPort,
  challenges: challengeFlow,
  voice: voicePort,
  cloud: cloudPort,
  flows: {
    submitOnboarding: submitOnboardingWith({ ...cloudPort, accountErrorText, restore: cloudRestore }),
    ...accountFlowsWith(cloudPort),
  },
  timers: { ...cloudTimers, ...gameTimers, ...reactionTimers },
  Panel,
  Onboarding,
  overlays: panelOverlays,
  friendChat: FriendChatScope,
};

// The app's ports with some replaced (tests, later stand-ins).
export function withPorts(overrides: Partial<ControllerPorts> = {}): ControllerPorts {
  return { ...appPorts, ...overrides };
}
