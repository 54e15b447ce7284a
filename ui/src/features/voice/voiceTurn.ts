// Voice turns: push-to-talk and the always-on microphone's automatic turns, recorded in the
// shell and transcribed by the core, or recognised by the web view itself where recording is
// not possible (and as the fallback of a failed recording). The transcript is sent as a message.
import { transcribeAudio } from '../../bridge/core';
import { readDataUrl } from '../../components/readDataUrl';
import { BUBBLE_DEFAULT_MS, type ControllerApi, type ControllerSnapshot, type VoicePort } from '../../controller/contracts';
import { t } from '../../types/language';
import { flagNotice, notice } from '../../types/notices';
import {
  audioDevices,
  chooseMicrophone,
  chooseSpeaker,
  isListed,
  refreshAudioDevices,
  requestMicrophonePermission,
  savePreference,
  setPreferenceSaver,
  subscribeAudioDevices,
  watchAudioDevices,
} from './audioDevices';
import { media, normalizeDeviceId, openMicrophone, stopTracks, type Recognition, type Recorder } from './media';
import { isPermissionError, microphoneErrorText, recognitionErrorText } from './micErrors';
import { voiceText } from './voiceTexts';

type Phase = 'idle' | 'opening' | 'recording' | 'transcribing' | 'recognising';

interface Turn {
  phase: Phase;
  // An automatic turn of the always-on microphone.
  auto: boolean;
  // The press ended while the microphone was opening.
  stopWanted: boolean;
  stream: MediaStream | null;
  recorder: Recorder | null;
  recognition: Recognition | null;
  autoStop: number | null;
}

const turn: Turn = { phase: 'idle', auto: false, stopWanted: false, stream: null, recorder: null, recognition: null, autoStop: null };

// The live transcript of the web view's recognition: its last interim text, and what it put in
// the input (null once the turn sent it or nothing was heard).
const live = { interim: '', shown: null as string | null };
const timers = { rearm: null as number | null, arm: null as number | null };

const SLICE_MS = 200;
const AUTO_RECORD_MS = 5_200;
const ARM_MS = 320;

export function captureAvailable(): boolean {
  return media.canRecord() || media.recognition() !== null;
}

function clearTimer(key: keyof typeof timers): void {
  if (timers[key] !== null) window.clearTimeout(timers[key]!);
  timers[key] = null;
}

function clearAutoStop(): void {
  if (turn.autoStop !== null) window.clearTimeout(turn.autoStop);
  turn.autoStop = null;
}

function finish(api: ControllerApi): void {
  stopTracks(turn.stream);
  turn.stream = null;
  clearAutoStop();
  turn.recorder = null;
  turn.recognition = null;
  turn.phase = 'idle';
  turn.stopWanted = false;
  api.setListening(false);
}

function fail(api: ControllerApi, text: string, ms: number): void {
  finish(api);
  api.setEmotion('confused');
  api.showBubble(text, ms);
  api.playSound('error');
}

// Back to idle with the bubble cleared.
function settle(api: ControllerApi): void {
  finish(api);
  api.setBubbleText(null);
  api.setEmotion('idle');
}

// The next automatic turn after `ms`, while the always-on microphone stays on.
function rearm(api: ControllerApi, auto: boolean, ms: number): void {
  if (!auto) return;
  clearTimer('rearm');
  timers.rearm = window.setTimeout(() => {
    timers.rearm = null;
    const s = api.state();
    if (s.alwaysOnMic && !s.config.muted && !s.onboarding) startVoiceTurn(api, 'auto');
  }, ms);
}

// A live transcript left in the input by a turn that did not send it goes; the user's own
// typing stays.
function clearInterim(api: ControllerApi): void {
  if (live.shown !== null && api.state().input === live.shown) api.setInput('');
  live.interim = '';
  live.shown = null;
}

function send(api: ControllerApi, text: string): void {
  api.setInput(text);
  void api.sendChat(text, [], {});
}

function chosenMicrophone(api: ControllerApi): string | null {
  return normalizeDeviceId(api.state().config.mic_input_device_id);
}

// ---- the web view's own recognition ------------------------------------------------------

// Starts recognition for the running turn; false when it cannot start.
function startRecognition(api: ControllerApi): boolean {
  const Rec = media.recognition();
  if (!Rec) return false;
  let rec: Recognition;
  try {
    rec = new Rec();
  } catch {
    return false;
  }
  rec.lang = t({ id: 'id-ID', en: 'en-US' }, api.state().config.language);
  rec.continuous = false;
  rec.interimResults = true;
  rec.maxAlternatives = 1;
  let finalText = '';
  let failed = false;
  rec.onresult = (e) => {
    if (turn.recognition !== rec) return;
    const parts: string[] = [];
    for (let i = e.resultIndex; i < e.results.length; i += 1) {
      const r = e.results[i];
      if (r.isFinal) finalText = `${finalText} ${r[0].transcript.trim()}`.trim();
      else parts.push(r[0].transcript);
    }
    live.interim = parts.join(' ');
    live.shown = `${finalText} ${live.interim}`.trim();
    api.setInput(live.shown);
  };
  rec.onerror = (e) => {
    if (turn.recognition !== rec) return;
    failed = true;
    if (e.error === 'not-allowed' || e.error === 'service-not-allowed') setAlwaysOnMic(api, false);
    fail(api, recognitionErrorText(e.error, api.state().config), 2_400);
  };
  rec.onend = () => {
    if (failed || turn.recognition !== rec) return;
    // A released press made the turn a manual one.
    const auto = turn.auto;
    settle(api);
    const text = (finalText || live.interim).trim();
    live.interim = '';
    live.shown = null;
    if (text === '') {
      rearm(api, auto, 600);
      return;
    }
    send(api, text);
    rearm(api, auto, 900);
  };
  turn.recognition = rec;
  turn.phase = 'recognising';
  try {
    rec.start();
  } catch {
    turn.recognition = null;
    return false;
  }
  if (turn.stopWanted) rec.stop();
  return true;
}

// No recorder: the microphone is opened once (so the permission and the device lists are
// there), then the web view recognises.
async function recogniseWithoutRecorder(api: ControllerApi): Promise<void> {
  if (media.micAccess()) {
    const chosen = chosenMicrophone(api);
    turn.phase = 'opening';
    try {
      stopTracks(await openMicrophone(chosen));
    } catch (error) {
      setAlwaysOnMic(api, false);
      fail(api, microphoneErrorText(error, chosen !== null, api.state().config), 3_600);
      return;
    }
    if (turn.phase !== 'opening') return;
    void refreshAudioDevices(api);
  }
  if (!startRecognition(api)) fail(api, voiceText(api.state().config, 'noSpeechToText'), 2_600);
}

// ---- the recorder path -------------------------------------------------------------------

async function blobBase64(blob: Blob): Promise<string> {
  const url = await readDataUrl(blob);
  return url.slice(url.indexOf(',') + 1);
}

async function transcribe(api: ControllerApi, chunks: Blob[], mimeType: string, auto: boolean): Promise<void> {
  stopTracks(turn.stream);
  turn.stream = null;
  clearAutoStop();
  if (chunks.length === 0) {
    settle(api);
    rearm(api, auto, 650);
    return;
  }
  turn.phase = 'transcribing';
  try {
    const audioBase64 = await blobBase64(new Blob(chunks, { type: mimeType }));
    const reply = await transcribeAudio({ audioBase64, mimeType, language: api.state().config.language });
    settle(api);
    const text = reply?.text?.trim() ?? '';
    if (text === '') {
      api.showBubble(voiceText(api.state().config, 'notCaught'), 2_600);
      api.playSound('error');
      rearm(api, auto, 650);
      return;
    }
    send(api, text);
    rearm(api, auto, 950);
  } catch (error) {
    console.error('Cloud transcription failed', error);
    fail(api, voiceText(api.state().config, 'transcriptionFailed'), 3_200);
    if (auto) {
      rearm(api, auto, 900);
      return;
    }
    const s = api.state();
    if (media.recognition() && !s.config.muted && !s.onboarding && !s.sending) {
      beginListening(api);
      if (startRecognition(api)) api.showBubble(voiceText(api.state().config, 'localFallback'), 2_800);
      else finish(api);
    }
  }
}

// The microphone or the recorder could not be set up: the web view's recognition takes over.
function recorderUnavailable(api: ControllerApi, error: unknown, chosen: boolean): void {
  stopTracks(turn.stream);
  turn.stream = null;
  if (isPermissionError(error)) setAlwaysOnMic(api, false);
  if (startRecognition(api)) {
    api.showBubble(voiceText(api.state().config, 'cloudRecordingUnavailable'), 2_800);
    return;
  }
  fail(api, microphoneErrorText(error, chosen, api.state().config), 3_600);
}

async function startRecording(api: ControllerApi): Promise<void> {
  const devices = audioDevices();
  let chosen = chosenMicrophone(api);
  if (chosen && devices.inputs.length > 0 && !isListed(chosen, devices.inputs)) {
    chosen = null;
    void savePreference(api, { mic_input_device_id: null });
    api.showBubble(voiceText(api.state().config, 'micGone'), 3_200);
  }
  let stream: MediaStream;
  try {
    stream = await openMicrophone(chosen);
  } catch (error) {
    if (turn.phase === 'opening') recorderUnavailable(api, error, chosen !== null);
    return;
  }
  if (turn.phase !== 'opening') {
    // Aborted meanwhile.
    stopTracks(stream);
    return;
  }
  turn.stream = stream;
  void refreshAudioDevices(api);
  const mimeType = media.isTypeSupported('audio/webm;codecs=opus') ? 'audio/webm;codecs=opus' : 'audio/webm';
  const chunks: Blob[] = [];
  let recorder: Recorder;
  try {
    recorder = media.makeRecorder(stream, mimeType);
  } catch (error) {
    recorderUnavailable(api, error, false);
    return;
  }
  recorder.ondataavailable = (e) => {
    if (e.data && e.data.size > 0) chunks.push(e.data);
  };
  recorder.onerror = () => {
    if (turn.recorder === recorder) fail(api, voiceText(api.state().config, 'recordingFailed'), 2_400);
  };
  recorder.onstop = () => {
    if (turn.recorder === recorder) void transcribe(api, chunks, recorder.mimeType || mimeType, turn.auto);
  };
  turn.recorder = recorder;
  turn.phase = 'recording';
  try {
    recorder.start(SLICE_MS);
  } catch (error) {
    turn.recorder = null;
    recorderUnavailable(api, error, false);
    return;
  }
  if (turn.stopWanted) recorder.stop();
  else if (turn.auto) {
    turn.autoStop = window.setTimeout(() => {
      turn.autoStop = null;
      if (turn.recorder === recorder && recorder.state !== 'inactive') recorder.stop();
    }, AUTO_RECORD_MS);
  }
}

// ---- turns -------------------------------------------------------------------------------

function beginListening(api: ControllerApi): void {
  api.setListening(true);
  api.setEmotion('listening');
  api.setBubbleText(voiceText(api.state().config, 'listening'));
}

export function startVoiceTurn(api: ControllerApi, mode: 'manual' | 'auto'): void {
  const s = api.state();
  if (s.featureFlags?.openai_enabled === false) {
    if (mode === 'manual') {
      api.showBubble(flagNotice(s.config, s.featureFlags), 5_200);
      api.setEmotion('confused');
      api.playSound('error');
    }
    return;
  }
  if (!captureAvailable() || s.config.muted || s.onboarding || s.sending || s.listening || turn.phase !== 'idle') return;
  if (!s.online) {
    if (mode === 'manual') {
      api.showBubble(notice(s.config, 'offline'), 5_200);
      api.setEmotion('confused');
      api.playSound('error');
    }
    return;
  }
  clearTimer('rearm');
  clearTimer('arm');
  if (mode === 'manual') api.markInteraction();
  api.stopPerformance();
  api.stopSpeech();
  turn.auto = mode === 'auto';
  turn.stopWanted = false;
  api.playSound('listen_start');
  clearInterim(api);
  beginListening(api);
  if (media.canRecord()) {
    turn.phase = 'opening';
    void startRecording(api);
  } else {
    void recogniseWithoutRecorder(api);
  }
}

export function endVoiceTurn(api: ControllerApi): void {
  turn.auto = false;
  clearAutoStop();
  if (turn.phase === 'idle' || turn.phase === 'transcribing') return;
  api.playSound('listen_end');
  if (turn.phase === 'opening') turn.stopWanted = true;
  else if (turn.phase === 'recording') turn.recorder?.stop();
  else if (turn.phase === 'recognising') turn.recognition?.stop();
}

export function abortVoice(api: ControllerApi): void {
  const { recorder, recognition } = turn;
  turn.recorder = null;
  turn.recognition = null;
  clearTimer('rearm');
  clearTimer('arm');
  if (recorder) {
    recorder.onstop = null;
    if (recorder.state !== 'inactive') recorder.stop();
  }
  recognition?.abort();
  clearInterim(api);
  if (turn.phase !== 'idle') finish(api);
}

// ---- the always-on microphone ------------------------------------------------------------

export async function setAlwaysOnMic(api: ControllerApi, on: boolean): Promise<void> {
  if (!on) {
    const wasAuto = turn.auto && turn.phase !== 'idle';
    api.setAlwaysOnMic(false);
    clearTimer('rearm');
    clearTimer('arm');
    if (wasAuto) {
      abortVoice(api);
      api.setBubbleText(null);
      api.setEmotion('idle');
    }
    return;
  }
  const s = api.state();
  if (s.config.muted || s.onboarding || s.sending || !captureAvailable()) return;
  if (!media.micAccess()) {
    api.setAlwaysOnMic(true);
    return;
  }
  const listed = audioDevices().inputs;
  const id = chosenMicrophone(api);
  const chosen = id !== null && (listed.length === 0 || isListed(id, listed)) ? id : null;
  try {
    stopTracks(await openMicrophone(chosen));
  } catch (error) {
    api.setAlwaysOnMic(false);
    api.setEmotion('confused');
    api.showBubble(microphoneErrorText(error, chosen !== null, api.state().config), BUBBLE_DEFAULT_MS);
    api.playSound('error');
    return;
  }
  await refreshAudioDevices(api);
  api.setAlwaysOnMic(true);
  api.showBubble(voiceText(api.state().config, 'alwaysOnEnabled'), 2_200);
}

// The conditions under which the always-on microphone starts its next turn.
export function autoTurnAllowed(s: ControllerSnapshot): boolean {
  return (
    s.alwaysOnMic &&
    !s.onboarding &&
    !s.config.muted &&
    !s.sending &&
    !s.listening &&
    s.emotion !== 'speaking' &&
    s.online &&
    s.featureFlags?.openai_enabled !== false
  );
}

export function autoTurnCheck(api: ControllerApi): void {
  if (!autoTurnAllowed(api.state()) || turn.phase !== 'idle') {
    clearTimer('arm');
    return;
  }
  if (timers.arm !== null) return;
  timers.arm = window.setTimeout(() => {
    timers.arm = null;
    if (autoTurnAllowed(api.state())) startVoiceTurn(api, 'auto');
  }, ARM_MS);
}

export const voicePort: VoicePort = {
  startVoiceTurn,
  endVoiceTurn,
  setAlwaysOnMic: (api, on) => void setAlwaysOnMic(api, on),
  abort: abortVoice,
  isTurnRunning: () => turn.phase !== 'idle',
  captureAvailable,
  attach: (api, save) => {
    setPreferenceSaver(save);
    const unwatch = watchAudioDevices(api);
    return () => {
      unwatch();
      setPreferenceSaver(null);
      clearTimer('arm');
      clearTimer('rearm');
    };
  },
  devices: audioDevices,
  subscribeDevices: subscribeAudioDevices,
  chooseMicrophone,
  chooseSpeaker,
  requestMicrophonePermission,
  autoTurnCheck,
};
