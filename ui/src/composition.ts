// Where the features meet: each port of the controller from the feature that implements it.
import type { ControllerPorts, PanelOverlayName, PanelOverlays } from './controller/contracts';
import { lazyView } from './controller/lazyView';
import { addChatAttachments, addDroppedPaths } from './features/attachments';
import { chatPort } from './features/chat';
import { accountErrorText, cloudPort, cloudRestore, cloudTimers } from './features/cloud';
import { challengeFlow, gameTimers } from './features/games';
import { Onboarding, submitOnboardingWith } from './features/onboarding';
import { reactionsPort, reactionTimers } from './features/reactions';
import { accountFlowsWith } from './features/settings';
import { FriendChatScope } from './features/social';
import { soundPort, speechPort } from './features/speech';
import { voicePort } from './features/voice';

// The panel's full-panel views come in a module of their own, loaded by preloadViews or on first need.
const loadOverlays = () => import('./panelOverlays').then((m) => m.panelOverlays);
const overlayNames: PanelOverlayName[] = ['settings', 'miniGame', 'social', 'leaderboard'];
const lazyOverlays = overlayNames.map((name) => [name, lazyView(() => loadOverlays().then((views) => views[name]))] as const);
const overlays: PanelOverlays = Object.fromEntries(lazyOverlays.map(([name, lazy]) => [name, lazy.View]));

// The panel likewise: the pet's first frame never draws it. (The onboarding screen is a first
// frame, and stays in.)
const lazyPanel = lazyView(() => import('./features/panel').then((m) => m.Panel));
const lazyViews = [lazyPanel, ...lazyOverlays.map(([, lazy]) => lazy)];

// Loads what the first frame does not draw, so that it is in before it is asked for.
export function preloadViews(): Promise<unknown> {
  return Promise.all(lazyViews.map((lazy) => lazy.preload()));
}

export const appPorts: ControllerPorts = {
  sounds: soundPort,
  speech: speechPort,
  chat: { ...chatPort, addChatAttachments, addDroppedPaths },
  reactions: reactionsPort,
  challenges: challengeFlow,
  voice: voicePort,
  cloud: cloudPort,
  flows: {
    submitOnboarding: submitOnboardingWith({ ...cloudPort, accountErrorText, restore: cloudRestore }),
    ...accountFlowsWith(cloudPort),
  },
  timers: { ...cloudTimers, ...gameTimers, ...reactionTimers },
  Panel: lazyPanel.View,
  Onboarding,
  overlays,
  friendChat: FriendChatScope,
};

// The app's ports with some replaced (tests).
export function withPorts(overrides: Partial<ControllerPorts> = {}): ControllerPorts {
  return { ...appPorts, ...overrides };
}
