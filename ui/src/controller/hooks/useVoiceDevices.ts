// The voice flow's device lists and its always-on microphone: attached once with the
// preference saver, told of every change of the conditions of an automatic turn.
import { useEffect, useSyncExternalStore } from 'react';
import type { AppConfig } from '../../types/records';
import type { AudioDevicesSnapshot, PreferenceSaver } from '../contracts';
import type { ControllerCore } from './useControllerCore';

const NO_DEVICES: AudioDevicesSnapshot = { inputs: [], outputs: [], inputCount: 0, outputCount: 0, outputSupported: false };
const noSubscribe = () => () => {};
const noDevices = () => NO_DEVICES;

type SavePreferences = (change: Partial<AppConfig>, failure: string) => Promise<boolean>;

export function useVoiceDevices(core: ControllerCore, savePreferences: SavePreferences): AudioDevicesSnapshot {
  const { api, ports, state: s, derived } = core;
  const voice = core.ports.voice;
  useEffect(() => {
    const save: PreferenceSaver = (change) =>
      savePreferences(change, 'speaker_output_device_id' in change ? 'Failed to update speaker output device' : 'Failed to update mic input device');
    return ports.voice.attach?.(api, save);
  }, [api, ports, savePreferences]);
  const devices = useSyncExternalStore(voice.subscribeDevices ?? noSubscribe, voice.devices ?? noDevices);
  useEffect(() => {
    ports.voice.autoTurnCheck?.(api);
  }, [api, ports, s.alwaysOnMic, s.onboardingNeeded, s.loading, s.config.muted, s.sending, s.listening, s.emotion, s.online, derived.chatAllowed]);
  return devices;
}
