// Every port of the controller, and the periodic work keyed by its timer table.
import type { ControllerApi } from './controllerApi';
import type { ChatPort } from './chat';
import type { CloudPort } from './cloud';
import type { FlowsPort } from './flows';
import type { OnboardingComponent } from './onboarding';
import type { FriendChatScope, PanelComponent, PanelOverlays } from './panel';
import type { ChallengePort, ReactionsPort } from './reactions';
import type { SoundPort, SpeechPort } from './speech';
import type { VoicePort } from './voice';

// Periodic work of later modules, keyed by the controller's timer table.
export type TimerHandlers = Partial<Record<LifeTimerName, (api: ControllerApi) => void>>;

export type LifeTimerName =
  | 'featureFlags'
  | 'updateCheck'
  | 'leaderboard'
  | 'cloudPull'
  | 'cloudPush'
  | 'longOnline'
  | 'idleLine'
  | 'challenge'
  | 'nap'
  | 'randomAction';

export interface ControllerPorts {
  sounds: SoundPort;
  speech: SpeechPort;
  chat: ChatPort;
  reactions: ReactionsPort;
  challenges: ChallengePort;
  voice: VoicePort;
  cloud: CloudPort;
  flows: FlowsPort;
  timers: TimerHandlers;
  Panel: PanelComponent;
  // The panel's full-panel views, when built.
  overlays?: PanelOverlays;
  friendChat?: FriendChatScope;
  Onboarding: OnboardingComponent;
}
