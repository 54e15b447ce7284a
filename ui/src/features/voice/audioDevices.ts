// The microphone and speaker lists, the choice of either, and the microphone permission. A
// chosen device that disappears falls back to the system default, once per device.
import type { AudioDevicesSnapshot, ControllerApi, PreferenceSaver } from '../../controller/contracts';
import { t } from '../../types/language';
import { createStore } from '../../types/store';
import { media, normalizeDeviceId, openMicrophone, stopTracks, type ReportedDevice } from './media';
import { isPermissionError, microphoneErrorText } from './micErrors';
import { voiceText } from './voiceTexts';

const EMPTY: AudioDevicesSnapshot = { inputs: [], outputs: [], inputCount: 0, outputCount: 0, outputSupported: false };

// The lists as the settings show them: no default entries, no repeats, a numbered word for a
// device without a label. The counts are of those devices: the system default entries stand
// for one of them.
export function deviceLists(reported: readonly ReportedDevice[], language: string): Omit<AudioDevicesSnapshot, 'outputSupported'> {
  const list = (kind: string, word: string) => {
    const seen = new Set<string>();
    const entries: Array<{ id: string; label: string }> = [];
    for (const d of reported) {
      if (d.kind !== kind || !d.deviceId) continue;
      if (d.deviceId === 'default' || d.deviceId === 'communications' || seen.has(d.deviceId)) continue;
      seen.add(d.deviceId);
      entries.push({ id: d.deviceId, label: d.label.trim() || `${word} ${entries.length + 1}` });
    }
    return { entries, count: entries.length };
  };
  const inputs = list('audioinput', t({ id: 'Mikrofon', en: 'Microphone' }, language));
  const outputs = list('audiooutput', 'Speaker');
  return { inputs: inputs.entries, outputs: outputs.entries, inputCount: inputs.count, outputCount: outputs.count };
}

// What the settings show, in a store.
const devices = createStore<AudioDevicesSnapshot>(EMPTY);

export const audioDevices = devices.getState;
export const subscribeAudioDevices = devices.subscribe;
const publish = (snapshot: AudioDevicesSnapshot): void => devices.set(snapshot);

// The flow's own memory, shown nowhere: the chosen devices already replaced by the default, so
// each is told once, and the preference saver of the attached controller.
interface DeviceMemory {
  missingMic: string | null;
  missingSpeaker: string | null;
  save: PreferenceSaver | null;
}

const state: DeviceMemory = { missingMic: null, missingSpeaker: null, save: null };

export function setPreferenceSaver(save: PreferenceSaver | null): void {
  state.save = save;
}

export function savePreference(api: ControllerApi, change: Parameters<PreferenceSaver>[0]): Promise<boolean> {
  if (state.save) return state.save(change);
  api.setConfig({ ...api.state().config, ...change });
  return Promise.resolve(true);
}

export const isListed = (id: string, list: ReadonlyArray<{ id: string }>) => list.some((d) => d.id === id);

// A chosen device missing from a non-empty list becomes the default in the local preferences.
function replaceMissing(api: ControllerApi): void {
  const { inputs, outputs, outputSupported } = devices.getState();
  const c = api.state().config;
  const mic = normalizeDeviceId(c.mic_input_device_id);
  if (mic && inputs.length > 0 && !isListed(mic, inputs) && state.missingMic !== mic) {
    state.missingMic = mic;
    api.setConfig({ ...api.state().config, mic_input_device_id: null });
    api.showBubble(voiceText(c, 'micGone'), 3_200);
  }
  const speaker = normalizeDeviceId(c.speaker_output_device_id);
  if (outputSupported && speaker && outputs.length > 0 && !isListed(speaker, outputs) && state.missingSpeaker !== speaker) {
    state.missingSpeaker = speaker;
    api.setConfig({ ...api.state().config, speaker_output_device_id: null });
    api.showBubble(voiceText(c, 'speakerGone'), 3_200);
  }
}

export async function refreshAudioDevices(api: ControllerApi): Promise<void> {
  const outputSupported = media.sinkSupported();
  if (!media.canEnumerate()) {
    publish({ ...EMPTY, outputSupported });
    return;
  }
  try {
    const reported = await media.enumerateDevices();
    publish({ ...deviceLists(reported, api.state().config.language), outputSupported });
  } catch (error) {
    console.warn('Failed to enumerate audio devices', error);
    publish({ ...EMPTY, outputSupported });
    return;
  }
  replaceMissing(api);
}

// The device lists follow the system's device changes; returns the cleanup.
export function watchAudioDevices(api: ControllerApi): () => void {
  void refreshAudioDevices(api);
  return media.onDeviceChange(() => void refreshAudioDevices(api));
}

function failNotice(api: ControllerApi, text: string, ms: number): void {
  api.showBubble(text, ms);
  api.playSound('error');
}

export async function chooseMicrophone(api: ControllerApi, choice: string | null): Promise<void> {
  const id = normalizeDeviceId(choice);
  if (id === null) {
    await savePreference(api, { mic_input_device_id: null });
    api.showBubble(voiceText(api.state().config, 'micDefault'), 1_800);
    return;
  }
  if (!media.micAccess()) {
    await savePreference(api, { mic_input_device_id: id });
    return;
  }
  try {
    stopTracks(await media.getUserMedia({ audio: { deviceId: { exact: id } } }));
  } catch (error) {
    failNotice(api, microphoneErrorText(error, true, api.state().config), 3_600);
    await refreshAudioDevices(api);
    return;
  }
  await savePreference(api, { mic_input_device_id: id });
  await refreshAudioDevices(api);
  api.showBubble(voiceText(api.state().config, 'micUpdated'), 2_000);
}

export async function chooseSpeaker(api: ControllerApi, choice: string | null): Promise<void> {
  const id = normalizeDeviceId(choice);
  if (id === null) {
    await savePreference(api, { speaker_output_device_id: null });
    api.showBubble(voiceText(api.state().config, 'speakerDefault'), 1_800);
    return;
  }
  if (!media.sinkSupported()) {
    api.showBubble(voiceText(api.state().config, 'speakerUnsupported'), 3_400);
    return;
  }
  try {
    await media.routeTestAudio(id);
  } catch (error) {
    console.error('Failed to set speaker output device', error);
    failNotice(api, voiceText(api.state().config, 'speakerFailed'), 3_600);
    await refreshAudioDevices(api);
    return;
  }
  await savePreference(api, { speaker_output_device_id: id });
  api.showBubble(voiceText(api.state().config, 'speakerUpdated'), 2_000);
}

export async function requestMicrophonePermission(api: ControllerApi, notify = true): Promise<boolean> {
  if (!media.micAccess()) {
    api.showBubble(voiceText(api.state().config, 'micUnsupported'), 3_400);
    return false;
  }
  const chosen = normalizeDeviceId(api.state().config.mic_input_device_id);
  try {
    stopTracks(await openMicrophone(chosen));
  } catch (error) {
    const hint = isPermissionError(error) ? ` ${voiceText(api.state().config, 'permissionHint')}` : '';
    failNotice(api, microphoneErrorText(error, chosen !== null, api.state().config) + hint, 5_200);
    await refreshAudioDevices(api);
    return false;
  }
  await refreshAudioDevices(api);
  if (notify) api.showBubble(voiceText(api.state().config, 'micPermissionActive'), 2_600);
  return true;
}

// Forgets the lists and the devices already replaced (tests).
export function resetAudioDevices(): void {
  devices.set(EMPTY);
  state.missingMic = null;
  state.missingSpeaker = null;
  state.save = null;
}
