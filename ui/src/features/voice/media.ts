// What voice input needs of the web view: the microphone, the device list, the recorder, the
// web view's own speech recognition and speaker routing. Tests replace the members.
import { isShellPresent } from '../../bridge/core';

export interface RecognitionResult {
  isFinal: boolean;
  0: { transcript: string };
}

export interface Recognition {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  maxAlternatives: number;
  onresult: ((e: { resultIndex: number; results: ArrayLike<RecognitionResult> }) => void) | null;
  onerror: ((e: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
  abort(): void;
}

export interface Recorder {
  readonly state: string;
  readonly mimeType: string;
  ondataavailable: ((e: { data: Blob }) => void) | null;
  onerror: (() => void) | null;
  onstop: (() => void) | null;
  start(sliceMs: number): void;
  stop(): void;
}

export interface ReportedDevice {
  kind: string;
  deviceId: string;
  label: string;
}

export interface Media {
  // The microphone can be asked for at all.
  micAccess(): boolean;
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>;
  // Recording through the media recorder: inside the shell only.
  canRecord(): boolean;
  isTypeSupported(mimeType: string): boolean;
  makeRecorder(stream: MediaStream, mimeType: string): Recorder;
  recognition(): (new () => Recognition) | null;
  canEnumerate(): boolean;
  enumerateDevices(): Promise<ReportedDevice[]>;
  onDeviceChange(listener: () => void): () => void;
  // Audio elements can be routed to a chosen speaker.
  sinkSupported(): boolean;
  routeTestAudio(deviceId: string): Promise<void>;
}

const devices = () => (typeof navigator !== 'undefined' ? navigator.mediaDevices : undefined);

export const media: Media = {
  micAccess: () => Boolean(devices()?.getUserMedia),
  getUserMedia: (constraints) => devices()!.getUserMedia(constraints),
  canRecord: () => isShellPresent() && typeof MediaRecorder !== 'undefined' && Boolean(devices()?.getUserMedia),
  isTypeSupported: (mimeType) => MediaRecorder.isTypeSupported(mimeType),
  makeRecorder: (stream, mimeType) => new MediaRecorder(stream, { mimeType }) as unknown as Recorder,
  recognition: () => {
    const w = window as unknown as { SpeechRecognition?: new () => Recognition; webkitSpeechRecognition?: new () => Recognition };
    return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
  },
  canEnumerate: () => Boolean(devices()?.enumerateDevices),
  enumerateDevices: async () => (await devices()!.enumerateDevices()).map((d) => ({ kind: d.kind, deviceId: d.deviceId, label: d.label })),
  onDeviceChange: (listener) => {
    const d = devices();
    if (!d?.addEventListener) return () => {};
    d.addEventListener('devicechange', listener);
    return () => d.removeEventListener('devicechange', listener);
  },
  sinkSupported: () => typeof HTMLMediaElement !== 'undefined' && 'setSinkId' in HTMLMediaElement.prototype,
  routeTestAudio: async (deviceId) => {
    const audio = new Audio() as HTMLAudioElement & { setSinkId(id: string): Promise<void> };
    await audio.setSinkId(deviceId);
  },
};

export function stopTracks(stream: MediaStream | null | undefined): void {
  stream?.getTracks().forEach((t) => t.stop());
}

// The system default ("", "default", "communications") is none.
export function normalizeDeviceId(id: string | null | undefined): string | null {
  const t = (id ?? '').trim();
  return t === '' || t === 'default' || t === 'communications' ? null : t;
}

// Opens the microphone: the given device exactly, the default after a failure with one.
export async function openMicrophone(deviceId: string | null): Promise<MediaStream> {
  if (deviceId === null) return media.getUserMedia({ audio: true });
  try {
    return await media.getUserMedia({ audio: { deviceId: { exact: deviceId } } });
  } catch {
    return media.getUserMedia({ audio: true });
  }
}
