// Push-to-talk: one turn at a time, recorded in the shell and transcribed by the core, or
// recognised by the web view itself in a plain browser. The transcript is sent as a message.
import { isShellPresent, transcribeAudio } from '../../bridge/core';
import type { ControllerApi, VoicePort } from '../../controller/contracts';
import { flagNotice, notice } from '../../types/notices';
import { isPermissionError, microphoneErrorText, recognitionErrorText } from './micErrors';

type Phase = 'idle' | 'opening' | 'recording' | 'transcribing' | 'recognising';

interface Recognition {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  maxAlternatives: number;
  onresult: ((e: { resultIndex: number; results: ArrayLike<{ isFinal: boolean; 0: { transcript: string } }> }) => void) | null;
  onerror: ((e: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}

interface Turn {
  phase: Phase;
  // The press ended while the microphone was opening.
  stopWanted: boolean;
  stream: MediaStream | null;
  recorder: MediaRecorder | null;
  recognition: Recognition | null;
}

const turn: Turn = { phase: 'idle', stopWanted: false, stream: null, recorder: null, recognition: null };
const SLICE_MS = 200;

function recognitionClass(): (new () => Recognition) | null {
  const w = window as unknown as { SpeechRecognition?: new () => Recognition; webkitSpeechRecognition?: new () => Recognition };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
}

const canRecord = () =>
  isShellPresent() && typeof MediaRecorder !== 'undefined' && typeof navigator !== 'undefined' && Boolean(navigator.mediaDevices?.getUserMedia);

export function captureAvailable(): boolean {
  return canRecord() || recognitionClass() !== null;
}

function closeStream(): void {
  turn.stream?.getTracks().forEach((t) => t.stop());
  turn.stream = null;
}

function finish(api: ControllerApi): void {
  closeStream();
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

function micConstraints(api: ControllerApi): MediaStreamConstraints {
  const id = api.state().config.mic_input_device_id?.trim() ?? '';
  const chosen = id !== '' && id !== 'default' && id !== 'communications';
  return { audio: chosen ? { deviceId: { exact: id } } : true };
}

async function openMicrophone(api: ControllerApi): Promise<MediaStream> {
  const constraints = micConstraints(api);
  try {
    return await navigator.mediaDevices.getUserMedia(constraints);
  } catch (error) {
    if (constraints.audio === true) throw error;
    return navigator.mediaDevices.getUserMedia({ audio: true });
  }
}

function blobBase64(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = typeof reader.result === 'string' ? reader.result : '';
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsDataURL(blob);
  });
}

async function transcribe(api: ControllerApi, chunks: Blob[], mimeType: string): Promise<void> {
  closeStream();
  if (chunks.length === 0) {
    finish(api);
    api.setBubbleText(null);
    api.setEmotion('idle');
    return;
  }
  turn.phase = 'transcribing';
  const blob = new Blob(chunks, { type: mimeType });
  try {
    const audioBase64 = await blobBase64(blob);
    const reply = await transcribeAudio({ audioBase64, mimeType, language: api.state().config.language });
    finish(api);
    api.setBubbleText(null);
    api.setEmotion('idle');
    const text = reply?.text?.trim() ?? '';
    if (text === '') {
      api.showBubble('I could not catch your voice. Please try again closer to the mic.', 2_600);
      api.playSound('error');
      return;
    }
    api.setInput(text);
    void api.sendChat(text, [], {});
  } catch (error) {
    console.error('Cloud transcription failed', error);
    fail(api, 'Voice transcription failed. Check OPENAI_API_KEY, internet connection, then try again.', 3_200);
  }
}

async function startRecording(api: ControllerApi): Promise<void> {
  let stream: MediaStream;
  try {
    stream = await openMicrophone(api);
  } catch (error) {
    if (isPermissionError(error)) api.setAlwaysOnMic(false);
    const chosen = 'deviceId' in (micConstraints(api).audio as object);
    fail(api, microphoneErrorText(error, chosen), 3_600);
    return;
  }
  if (turn.phase !== 'opening') {
    // Aborted meanwhile.
    stream.getTracks().forEach((t) => t.stop());
    return;
  }
  turn.stream = stream;
  const mimeType = MediaRecorder.isTypeSupported('audio/webm;codecs=opus') ? 'audio/webm;codecs=opus' : 'audio/webm';
  const chunks: Blob[] = [];
  let recorder: MediaRecorder;
  try {
    recorder = new MediaRecorder(stream, { mimeType });
  } catch (error) {
    fail(api, microphoneErrorText(error, false), 3_600);
    return;
  }
  recorder.ondataavailable = (e) => {
    if (e.data && e.data.size > 0) chunks.push(e.data);
  };
  recorder.onerror = () => fail(api, 'Voice recording failed.', 2_400);
  recorder.onstop = () => void transcribe(api, chunks, recorder.mimeType || mimeType);
  turn.recorder = recorder;
  turn.phase = 'recording';
  recorder.start(SLICE_MS);
  if (turn.stopWanted) recorder.stop();
}

function startRecognition(api: ControllerApi): void {
  const Rec = recognitionClass();
  if (!Rec) {
    fail(api, 'Speech-to-text is not available on this device.', 2_600);
    return;
  }
  const rec = new Rec();
  rec.lang = api.state().config.language === 'en' ? 'en-US' : 'id-ID';
  rec.continuous = false;
  rec.interimResults = true;
  rec.maxAlternatives = 1;
  let finalText = '';
  let interim = '';
  let failed = false;
  rec.onresult = (e) => {
    const parts: string[] = [];
    for (let i = e.resultIndex; i < e.results.length; i += 1) {
      const r = e.results[i];
      if (r.isFinal) finalText = `${finalText} ${r[0].transcript.trim()}`.trim();
      else parts.push(r[0].transcript);
    }
    interim = parts.join(' ');
    api.setInput(`${finalText} ${interim}`.trim());
  };
  rec.onerror = (e) => {
    failed = true;
    if (e.error === 'not-allowed' || e.error === 'service-not-allowed') api.setAlwaysOnMic(false);
    fail(api, recognitionErrorText(e.error), 2_400);
  };
  rec.onend = () => {
    if (turn.recognition !== rec) return;
    finish(api);
    if (failed) return;
    api.setBubbleText(null);
    api.setEmotion('idle');
    const text = (finalText || interim).trim();
    if (text === '') return;
    api.setInput(text);
    void api.sendChat(text, [], {});
  };
  turn.recognition = rec;
  turn.phase = 'recognising';
  try {
    rec.start();
    if (turn.stopWanted) rec.stop();
  } catch {
    fail(api, 'Speech-to-text is not available on this device.', 2_600);
  }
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
  if (mode === 'manual') api.markInteraction();
  api.stopPerformance();
  api.stopSpeech();
  api.playSound('listen_start');
  api.setListening(true);
  api.setEmotion('listening');
  api.setBubbleText('I am listening to you...');
  turn.stopWanted = false;
  if (canRecord()) {
    turn.phase = 'opening';
    void startRecording(api);
  } else {
    startRecognition(api);
  }
}

export function endVoiceTurn(api: ControllerApi): void {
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
  if (recorder) {
    recorder.onstop = null;
    if (recorder.state !== 'inactive') recorder.stop();
  }
  recognition?.abort();
  if (turn.phase !== 'idle') finish(api);
}

export const voicePort: VoicePort = {
  startVoiceTurn,
  endVoiceTurn,
  // The always-on microphone is not offered yet: it stays off.
  setAlwaysOnMic: (api, on) => {
    if (!on) api.setAlwaysOnMic(false);
  },
  abort: abortVoice,
  isTurnRunning: () => turn.phase !== 'idle',
  captureAvailable,
};
