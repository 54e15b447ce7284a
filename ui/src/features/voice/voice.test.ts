import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import { audioDevices, chooseMicrophone, chooseSpeaker, deviceLists, refreshAudioDevices, requestMicrophonePermission, resetAudioDevices } from './audioDevices';
import { media, type Media, type Recognition, type Recorder } from './media';
import { abortVoice, autoTurnCheck, endVoiceTurn, setAlwaysOnMic, startVoiceTurn } from './voiceTurn';

const transcribe = vi.fn();
vi.mock('../../bridge/core', () => ({
  isShellPresent: () => true,
  transcribeAudio: (...a: unknown[]) => transcribe(...a),
}));

const named = (name: string) => Object.assign(new Error(name), { name });
const stream = () => ({ getTracks: () => [{ stop: () => {} }] }) as unknown as MediaStream;

// A recorder that hands over `chunks` when it stops.
function fakeRecorder(chunks: Blob[]): Recorder {
  const r = {
    state: 'inactive',
    mimeType: 'audio/webm;codecs=opus',
    ondataavailable: null as Recorder['ondataavailable'],
    onerror: null,
    onstop: null as Recorder['onstop'],
    start() {
      r.state = 'recording';
    },
    stop() {
      if (r.state === 'inactive') return;
      r.state = 'inactive';
      chunks.forEach((data) => r.ondataavailable?.({ data }));
      queueMicrotask(() => r.onstop?.());
    },
  };
  return r;
}

// A recognition whose stop ends it with `heard`.
function recognitionClass(heard: string, started: Recognition[]): new () => Recognition {
  return class {
    lang = '';
    continuous = true;
    interimResults = false;
    maxAlternatives = 0;
    onresult: Recognition['onresult'] = null;
    onerror: Recognition['onerror'] = null;
    onend: Recognition['onend'] = null;
    start() {
      started.push(this as unknown as Recognition);
    }
    stop() {
      if (heard) this.onresult?.({ resultIndex: 0, results: [{ isFinal: true, 0: { transcript: heard } }] });
      this.onend?.();
    }
    abort() {}
  };
}

const real: Media = { ...media };
let recorded: Blob[][];
let opened: MediaStreamConstraints[];

function fakeMedia(over: Partial<Media> = {}): void {
  Object.assign(media, {
    micAccess: () => true,
    getUserMedia: async (c: MediaStreamConstraints) => {
      opened.push(c);
      return stream();
    },
    canRecord: () => true,
    isTypeSupported: () => true,
    makeRecorder: () => {
      const chunks = recorded.shift() ?? [];
      return fakeRecorder(chunks);
    },
    recognition: () => null,
    canEnumerate: () => true,
    enumerateDevices: async () => [],
    onDeviceChange: () => () => {},
    sinkSupported: () => true,
    routeTestAudio: async () => {},
    ...over,
  } satisfies Media);
}

function fakeController(over: Partial<ControllerSnapshot> = {}, config: Record<string, unknown> = {}) {
  const log: string[] = [];
  let s = {
    sending: false,
    onboarding: false,
    online: true,
    listening: false,
    alwaysOnMic: false,
    emotion: 'idle',
    featureFlags: null,
    input: '',
    config: { ...defaultAppConfig(), language: 'en', muted: false, ...config },
    ...over,
  } as unknown as ControllerSnapshot;
  const set = (patch: Partial<ControllerSnapshot>) => (s = { ...s, ...patch });
  const api = {
    state: () => s,
    showBubble: (t: string, ms?: number) => log.push(`bubble ${ms}: ${t}`),
    setBubbleText: (t: string | null) => log.push(`bubble: ${t}`),
    setEmotion: (e: string) => set({ emotion: e }),
    setListening: (v: boolean) => set({ listening: v }),
    setAlwaysOnMic: (v: boolean) => set({ alwaysOnMic: v }),
    setConfig: (c: ControllerSnapshot['config']) => set({ config: c }),
    setInput: (t: string) => set({ input: t }),
    markInteraction: () => {},
    stopPerformance: () => {},
    stopSpeech: () => {},
    playSound: (n: string) => log.push(`sound ${n}`),
    sendChat: async (t: string) => {
      log.push(`send ${t}`);
    },
  } as unknown as ControllerApi;
  return { api, log, state: () => s, set };
}

// The recording is read as Base64 by the web view's file reader, on its own clock.
async function flush() {
  for (let i = 0; i < 5; i += 1) {
    await vi.advanceTimersByTimeAsync(0);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  recorded = [];
  opened = [];
  transcribe.mockReset();
  resetAudioDevices();
  fakeMedia();
});

afterEach(() => {
  abortVoice(fakeController().api);
  Object.assign(media, real);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('device lists', () => {
  it('skips the default entries and repeats, numbers unnamed devices and counts only the devices listed', () => {
    const reported = [
      { kind: 'audioinput', deviceId: 'default', label: 'Default' },
      { kind: 'audioinput', deviceId: 'a', label: ' Desk mic ' },
      { kind: 'audioinput', deviceId: 'a', label: 'Desk mic' },
      { kind: 'audioinput', deviceId: 'b', label: '' },
      { kind: 'audioinput', deviceId: '', label: 'hidden' },
      { kind: 'audiooutput', deviceId: 'communications', label: 'Comms' },
      { kind: 'audiooutput', deviceId: 'c', label: '' },
      { kind: 'videoinput', deviceId: 'v', label: 'Camera' },
    ];
    expect(deviceLists(reported, 'en')).toEqual({
      inputs: [
        { id: 'a', label: 'Desk mic' },
        { id: 'b', label: 'Microphone 2' },
      ],
      outputs: [{ id: 'c', label: 'Speaker 1' }],
      // Not the "default" or "communications" entries, repeats or devices without an id.
      inputCount: 2,
      outputCount: 1,
    });
    expect(deviceLists(reported, 'id').inputs[1].label).toBe('Mikrofon 2');
  });

  it('replaces a chosen device that disappeared by the default, once, and empties the lists on a failure', async () => {
    fakeMedia({ enumerateDevices: async () => [{ kind: 'audioinput', deviceId: 'x', label: 'X' }, { kind: 'audiooutput', deviceId: 'y', label: 'Y' }] });
    const c = fakeController({}, { mic_input_device_id: 'gone', speaker_output_device_id: 'gone-too' });
    await refreshAudioDevices(c.api);
    expect(c.state().config.mic_input_device_id).toBeNull();
    expect(c.state().config.speaker_output_device_id).toBeNull();
    expect(c.log).toEqual([
      'bubble 3200: Selected mic is no longer available. I switched to system default.',
      'bubble 3200: Selected speaker output is no longer available. I switched to system default.',
    ]);
    c.set({ config: { ...c.state().config, mic_input_device_id: 'gone' } });
    await refreshAudioDevices(c.api);
    expect(c.log).toHaveLength(2);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    fakeMedia({ enumerateDevices: () => Promise.reject(new Error('no')) });
    await refreshAudioDevices(c.api);
    expect(audioDevices()).toEqual({ inputs: [], outputs: [], inputCount: 0, outputCount: 0, outputSupported: true });
  });
});

describe('device choice', () => {
  it('saves a microphone that opens, and reports one that does not without saving', async () => {
    const saved: unknown[] = [];
    const { setPreferenceSaver } = await import('./audioDevices');
    setPreferenceSaver(async (change) => {
      saved.push(change);
      return true;
    });
    const c = fakeController();
    await chooseMicrophone(c.api, 'mic-2');
    expect(opened).toEqual([{ audio: { deviceId: { exact: 'mic-2' } } }]);
    await chooseMicrophone(c.api, 'default');
    fakeMedia({ getUserMedia: () => Promise.reject(named('OverconstrainedError')) });
    await chooseMicrophone(c.api, 'mic-3');
    expect(saved).toEqual([{ mic_input_device_id: 'mic-2' }, { mic_input_device_id: null }]);
    expect(c.log).toEqual([
      'bubble 2000: Mic input updated successfully.',
      'bubble 1800: Mic: using system default.',
      'bubble 3600: Mic constraints do not match the selected device. Please choose another one.',
      'sound error',
    ]);
  });

  it('routes a speaker when the web view can, and says so when it cannot or the device fails', async () => {
    const c = fakeController();
    await chooseSpeaker(c.api, 'spk');
    expect(c.state().config.speaker_output_device_id).toBe('spk');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeMedia({ routeTestAudio: () => Promise.reject(named('NotFoundError')) });
    await chooseSpeaker(c.api, 'other');
    fakeMedia({ sinkSupported: () => false });
    await chooseSpeaker(c.api, 'third');
    expect(c.state().config.speaker_output_device_id).toBe('spk');
    expect(c.log).toEqual([
      'bubble 2000: Speaker output updated successfully.',
      'bubble 3600: Speaker output cannot be used. Please choose another device or use system default.',
      'sound error',
      'bubble 3400: This browser/webview does not support selecting speaker output. Using system default.',
    ]);
  });

  it('asks for the microphone permission and explains a refusal', async () => {
    const c = fakeController();
    expect(await requestMicrophonePermission(c.api)).toBe(true);
    fakeMedia({ getUserMedia: () => Promise.reject(named('NotAllowedError')) });
    expect(await requestMicrophonePermission(c.api)).toBe(false);
    fakeMedia({ micAccess: () => false });
    expect(await requestMicrophonePermission(c.api)).toBe(false);
    expect(c.log).toEqual([
      'bubble 2600: Microphone permission is active. Device list has been refreshed.',
      'bubble 5200: Microphone permission is denied. Enable mic access for Kivoro in system/browser settings. If no prompt appears, open System Settings > Privacy & Security > Microphone and allow Kivoro.',
      'sound error',
      'bubble 3400: Microphone access is not supported on this device.',
    ]);
  });
});

describe('always-on microphone', () => {
  it('is refused while muted, onboarding or sending, and turns off with the error text when the mic fails', async () => {
    for (const [over, config] of [[{ onboarding: true }, {}], [{ sending: true }, {}], [{}, { muted: true }]] as const) {
      const c = fakeController(over, config);
      await setAlwaysOnMic(c.api, true);
      expect(c.state().alwaysOnMic).toBe(false);
      expect(opened).toEqual([]);
    }
    const c = fakeController();
    await setAlwaysOnMic(c.api, true);
    expect(c.state().alwaysOnMic).toBe(true);
    expect(c.log).toEqual(['bubble 2200: Always-on mic is now enabled.']);
    await setAlwaysOnMic(c.api, false);
    fakeMedia({ getUserMedia: () => Promise.reject(named('NotFoundError')) });
    await setAlwaysOnMic(c.api, true);
    expect(c.state()).toMatchObject({ alwaysOnMic: false, emotion: 'confused' });
    expect(c.log.slice(1)).toEqual(['bubble 4200: No microphone device was detected.', 'sound error']);
  });

  it('starts a turn 320 ms after the conditions allow, stops it after 5.2 s and re-arms after an empty recording', async () => {
    const c = fakeController({ alwaysOnMic: true });
    autoTurnCheck(c.api);
    await vi.advanceTimersByTimeAsync(319);
    expect(c.state().listening).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(c.state()).toMatchObject({ listening: true, emotion: 'listening' });
    await vi.advanceTimersByTimeAsync(5_199);
    expect(c.state().listening).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(c.state()).toMatchObject({ listening: false, emotion: 'idle' });
    expect(transcribe).not.toHaveBeenCalled();
    expect(c.log.some((l) => l.includes('sound error'))).toBe(false);
    // The next turn comes 650 ms later.
    await vi.advanceTimersByTimeAsync(649);
    expect(c.state().listening).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(c.state().listening).toBe(true);
    // Switching the mode off stops the running automatic turn.
    await setAlwaysOnMic(c.api, false);
    expect(c.state()).toMatchObject({ listening: false, alwaysOnMic: false });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(c.state().listening).toBe(false);
  });

  it('never arms while the pet speaks, is sending or is offline', async () => {
    for (const over of [{ emotion: 'speaking' }, { sending: true }, { online: false }, { featureFlags: { openai_enabled: false } }]) {
      const c = fakeController({ alwaysOnMic: true, ...over } as Partial<ControllerSnapshot>);
      autoTurnCheck(c.api);
      await vi.advanceTimersByTimeAsync(2_000);
      expect(c.state().listening).toBe(false);
    }
  });
});

describe('voice fallbacks', () => {
  it('falls back to the web view recognition when the recorder cannot open the microphone', async () => {
    const started: Recognition[] = [];
    fakeMedia({ getUserMedia: () => Promise.reject(named('NotAllowedError')), recognition: () => recognitionClass('hello there', started) });
    const c = fakeController({ alwaysOnMic: true });
    startVoiceTurn(c.api, 'manual');
    await flush();
    expect(started).toHaveLength(1);
    expect(c.state().alwaysOnMic).toBe(false);
    expect(c.log).toContain('bubble 2800: Cloud recording is unavailable. Switching to local mic fallback.');
    endVoiceTurn(c.api);
    expect(c.log).toContain('send hello there');
    expect(c.state().listening).toBe(false);
  });

  it('ends with the microphone text and no listening state when nothing can capture, the press held or let go first', async () => {
    const cases = [
      { error: 'NotReadableError', letGoFirst: false, text: 'Microphone is busy or unavailable. Close other apps using the mic and try again.' },
      { error: 'NotFoundError', letGoFirst: false, text: 'No microphone device was detected.' },
      // A short press on a machine without a microphone: released before the refusal comes.
      { error: 'NotFoundError', letGoFirst: true, text: 'No microphone device was detected.' },
    ];
    const c = fakeController();
    for (const { error, letGoFirst, text } of cases) {
      let refuse = () => {};
      fakeMedia({ getUserMedia: () => new Promise((_, reject) => (refuse = () => reject(named(error)))) });
      startVoiceTurn(c.api, 'manual');
      expect(c.state().listening).toBe(true);
      if (letGoFirst) endVoiceTurn(c.api);
      refuse();
      await flush();
      expect(c.state(), error).toMatchObject({ listening: false, emotion: 'confused' });
      expect(c.log.slice(-2), error).toEqual([`bubble 3600: ${text}`, 'sound error']);
      expect(transcribe).not.toHaveBeenCalled();
    }
    // A later press works again.
    fakeMedia();
    recorded = [[new Blob(['x'])]];
    transcribe.mockResolvedValue({ text: 'hi' });
    startVoiceTurn(c.api, 'manual');
    await flush();
    endVoiceTurn(c.api);
    await flush();
    expect(c.log.at(-1)).toBe('send hi');
  });

  it('starts the local recognition after a failed transcription of a press', async () => {
    const started: Recognition[] = [];
    fakeMedia({ recognition: () => recognitionClass('', started) });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    recorded = [[new Blob(['voice'])]];
    transcribe.mockRejectedValue(new Error('cloud stt unavailable'));
    const c = fakeController();
    startVoiceTurn(c.api, 'manual');
    await flush();
    endVoiceTurn(c.api);
    await flush();
    expect(transcribe).toHaveBeenCalledTimes(1);
    expect(c.log).toContain('bubble 3200: Voice transcription failed. Check OPENAI_API_KEY, internet connection, then try again.');
    expect(c.log.at(-1)).toBe('bubble 2800: Local mic fallback is active.');
    expect(started).toHaveLength(1);
    expect(c.state().listening).toBe(true);
    endVoiceTurn(c.api);
    expect(c.state().listening).toBe(false);
  });
});

describe('voice notices in the user\'s language', () => {
  it.each([
    ['en', 'I am listening to you...', 'Microphone is busy or unavailable. Close other apps using the mic and try again.'],
    ['id', 'Aku lagi dengerin kamu...', 'Mikrofon sedang dipakai atau tidak tersedia. Tutup aplikasi lain yang memakai mic lalu coba lagi.'],
  ])('"%s": the listening line and a busy microphone', async (language, listening, busy) => {
    fakeMedia({ getUserMedia: () => Promise.reject(named('NotReadableError')) });
    const c = fakeController({}, { language });
    startVoiceTurn(c.api, 'manual');
    await flush();
    expect(c.log[1]).toBe(`bubble: ${listening}`);
    expect(c.log.slice(-2)).toEqual([`bubble 3600: ${busy}`, 'sound error']);
  });

  it('an Indonesian user reads a refused permission with its hint in Indonesian', async () => {
    fakeMedia({ getUserMedia: () => Promise.reject(named('NotAllowedError')) });
    const c = fakeController({}, { language: 'id' });
    expect(await requestMicrophonePermission(c.api)).toBe(false);
    expect(c.log).toContain(
      'bubble 5200: Izin mikrofon ditolak. Aktifkan akses mic untuk Kivoro di pengaturan sistem/browser. Kalau tidak muncul prompt, buka System Settings > Privacy & Security > Microphone lalu izinkan Kivoro.',
    );
  });
});

describe('live transcript', () => {
  const heard = (rec: Recognition, transcript: string) => rec.onresult!({ resultIndex: 0, results: [{ isFinal: false, 0: { transcript } }] });
  // A manual turn recognised by the web view, without a recorder.
  const recognising = () => {
    const started: Recognition[] = [];
    fakeMedia({ canRecord: () => false, micAccess: () => false, recognition: () => recognitionClass('', started) });
    const c = fakeController();
    startVoiceTurn(c.api, 'manual');
    return { c, started };
  };

  it('a new turn starts without the half-heard words of a failed one, and keeps what the user typed', async () => {
    const { c, started } = recognising();
    heard(started[0], 'hello wh');
    expect(c.state().input).toBe('hello wh');
    started[0].onerror!({ error: 'network' });
    expect(c.state().input).toBe('hello wh');
    startVoiceTurn(c.api, 'manual');
    expect(c.state().input).toBe('');
    // Nothing heard in this turn: the last turn's words are not sent.
    endVoiceTurn(c.api);
    expect(c.log.filter((l) => l.startsWith('send'))).toEqual([]);

    startVoiceTurn(c.api, 'manual');
    heard(started[2], 'good mor');
    started[2].onerror!({ error: 'no-speech' });
    c.set({ input: 'my own words' });
    startVoiceTurn(c.api, 'manual');
    expect(c.state().input).toBe('my own words');
  });

  it('an aborted turn (mute) clears its live transcript, and a late result never reaches the input', async () => {
    const { c, started } = recognising();
    heard(started[0], 'half a sen');
    abortVoice(c.api);
    expect(c.state()).toMatchObject({ input: '', listening: false });
    heard(started[0], 'half a sentence');
    expect(c.state().input).toBe('');
  });
});
