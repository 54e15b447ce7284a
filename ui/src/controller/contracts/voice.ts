// The port of the voice turn and the audio devices.
import type { AppConfig } from '../../types/records';
import type { ControllerApi } from './controllerApi';

export interface AudioDevice {
  id: string;
  label: string;
}

export interface AudioDevicesSnapshot {
  inputs: AudioDevice[];
  outputs: AudioDevice[];
  // How many devices of the kind the web view reported.
  inputCount: number;
  outputCount: number;
  // Audio can be routed to a chosen speaker.
  outputSupported: boolean;
}

// Saves a preference change through the core; resolves to whether it was stored.
export type PreferenceSaver = (change: Partial<AppConfig>) => Promise<boolean>;

export interface VoicePort {
  startVoiceTurn(api: ControllerApi, mode: 'manual' | 'auto'): void;
  endVoiceTurn(api: ControllerApi): void;
  setAlwaysOnMic(api: ControllerApi, on: boolean): void;
  // The device lists and their change events, with the preference saver the device choices
  // use; returns the cleanup.
  attach?(api: ControllerApi, save: PreferenceSaver): () => void;
  devices?(): AudioDevicesSnapshot;
  subscribeDevices?(listener: () => void): () => void;
  chooseMicrophone?(api: ControllerApi, id: string | null): Promise<void>;
  chooseSpeaker?(api: ControllerApi, id: string | null): Promise<void>;
  requestMicrophonePermission?(api: ControllerApi, notify?: boolean): Promise<boolean>;
  // The controller's state changed: the always-on microphone arms or cancels its next turn.
  autoTurnCheck?(api: ControllerApi): void;
  // Recognition aborted and the recorder and its stream stopped.
  abort(api: ControllerApi): void;
  isTurnRunning(): boolean;
  // A capture path exists (browser recognition, or a recorder inside the shell).
  captureAvailable(): boolean;
}
