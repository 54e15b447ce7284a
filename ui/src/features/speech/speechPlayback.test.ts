import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerApi, ControllerSnapshot } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import { speechPort, voicePreviewLine } from './speechPlayback';

const synthesizeSpeech = vi.fn();
vi.mock('../../bridge/core', () => ({ synthesizeSpeech: (...a: unknown[]) => synthesizeSpeech(...a) }));

// The stored preferences say Indonesian, muted, robot_f1; the onboarding form chose otherwise.
function fakeController() {
  let s = {
    inShell: true,
    emotion: 'idle',
    bubbleText: null as string | null,
    featureFlags: null,
    config: { ...defaultAppConfig(), language: 'id', muted: true, voice_profile: 'robot_f1', poddo_name: 'Bobo' },
  } as unknown as ControllerSnapshot;
  const api = {
    state: () => s,
    setBubbleText: (t: string | null) => (s = { ...s, bubbleText: t }),
    showBubble: (t: string) => (s = { ...s, bubbleText: t }),
    setEmotion: (e: string) => (s = { ...s, emotion: e }),
    stopPerformance: () => {},
  } as unknown as ControllerApi;
  return { api, state: () => s };
}

beforeEach(() => {
  vi.useFakeTimers();
  synthesizeSpeech.mockResolvedValue({ audio: null, noService: false });
});
afterEach(() => {
  vi.useRealTimers();
  synthesizeSpeech.mockReset();
});

describe('voice preview lines', () => {
  it.each([
    ['en', 'robot_f1', 'Hi, I am cute robot girl A. Tiny, cheerful, and super fun.'],
    ['id', 'robot_m2', 'Halo, aku robot cowok imut B. Suaraku kecil, aktif, playful, dan penuh semangat.'],
    ['en', 'robot_x1', 'Hi, I am robot neutral. Tiny, playful, and adorable.'],
    ['id', 'robot_x1', 'Halo, aku robot netral. Suaraku kecil, lucu, dan playful.'],
  ])('%s %s', (language, voice, line) => {
    expect(voicePreviewLine(language, voice)).toBe(line);
  });
});

describe('the onboarding voice test', () => {
  it('speaks the chosen voice in the chosen language even when muted, with its notice until 1.8 s after', async () => {
    const c = fakeController();
    const done = vi.fn();
    const preview = speechPort.previewVoice(c.api, { language: 'en', voice_profile: 'robot_m2', poddo_name: 'Bobo' });
    expect(preview).not.toBeNull();
    void preview!.then(done);
    expect(c.state().bubbleText).toBe('Playing Bobo voice preview...');
    // A second press while it runs starts nothing.
    expect(speechPort.previewVoice(c.api, { language: 'en', voice_profile: 'robot_f2', poddo_name: 'Bobo' })).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(synthesizeSpeech).toHaveBeenCalledTimes(1);
    expect(synthesizeSpeech).toHaveBeenCalledWith({ text: voicePreviewLine('en', 'robot_m2'), language: 'en', voiceProfile: 'robot_m2' });
    await vi.advanceTimersByTimeAsync(1_799);
    expect(c.state().bubbleText).toBe('Playing Bobo voice preview...');
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalled();
    expect(c.state().bubbleText).toBeNull();
    speechPort.stopSpeech(c.api);
  });

  it('leaves a newer bubble standing and answers a switched-off speech flag with its notice', async () => {
    const c = fakeController();
    const preview = speechPort.previewVoice(c.api, { language: 'id', voice_profile: 'robot_f1', poddo_name: 'Bobo' });
    expect(c.state().bubbleText).toBe('Memutar preview suara Bobo...');
    c.api.setBubbleText('Something else');
    await vi.advanceTimersByTimeAsync(1_800);
    await preview;
    expect(c.state().bubbleText).toBe('Something else');
    speechPort.stopSpeech(c.api);
    synthesizeSpeech.mockClear();

    const off = fakeController();
    (off.state() as { featureFlags: unknown }).featureFlags = { tts_enabled: false };
    expect(speechPort.previewVoice(off.api, { language: 'id', voice_profile: 'robot_f1', poddo_name: 'Bobo' })).toBeNull();
    expect(off.state().bubbleText).toBe('Bobo sedang dibatasi sementara oleh backend. Coba lagi sebentar lagi ya.');
    expect(synthesizeSpeech).not.toHaveBeenCalled();
  });

  // The stored name is Bobo; the form holds Rani.
  it.each([
    ['en', false, 'Playing Rani voice preview...', null],
    ['en', true, 'Playing Rani voice preview...', 'No voice service is set up yet, so Rani cannot speak out loud. Text chat still works.'],
    ['id', true, 'Memutar preview suara Rani...', 'Layanan suara belum diatur, jadi Rani belum bisa ngomong pakai suara. Chat teks tetap jalan kok.'],
  ])('in %s, without a speech service (%s), names the typed pet and says why it stays silent', async (language, noService, playing, missing) => {
    synthesizeSpeech.mockResolvedValue({ audio: null, noService });
    const c = fakeController();
    const shown: string[] = [];
    const showBubble = c.api.showBubble;
    c.api.showBubble = (t: string, ms?: number) => {
      shown.push(`${ms}: ${t}`);
      showBubble(t, ms);
    };
    const preview = speechPort.previewVoice(c.api, { language, voice_profile: 'robot_f1', poddo_name: 'Rani' });
    expect(c.state().bubbleText).toBe(playing);
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toEqual(missing ? [`4200: ${missing}`] : []);
    await vi.advanceTimersByTimeAsync(1_800);
    await preview;
    expect(c.state().bubbleText).toBe(missing);
    speechPort.stopSpeech(c.api);
  });
});
