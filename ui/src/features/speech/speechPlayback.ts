// The pet's spoken replies: the core's synthesized audio, through the robot chain for robot
// voices, else a plain audio element; the speaking animation when nothing plays.
import * as bridge from '../../bridge/core';
import { BUBBLE_DEFAULT_MS, type ControllerApi, type SoundPort, type SpeechPort, type SpeechResult, type VoicePreviewChoice } from '../../controller/contracts';
import { fill, languageOf, t, type Bilingual } from '../../types/language';
import { petNameOf } from '../../types/names';
import { outputVolumeOf, speechRateOf } from '../../types/preferences';
import { flagNotice, NOTICES } from '../../types/notices';
import type { AppConfig } from '../../types/records';
import { playPerformanceMusic, stopPerformanceSounds } from './performanceMusic';
import { buildRobotChain, robotSettings } from './robotVoice';
import { audioContextClass, playEmotionSound, playSound } from './soundEffects';
import { speakingMs, voiceRate } from './voiceRate';

interface Playing {
  stop(): void;
}

let current: Playing | null = null;
let animation: number | null = null;
// Each new request wins over the ones still waiting for audio.
let serial = 0;

type PitchAudio = HTMLAudioElement & { preservesPitch?: boolean; setSinkId?: (id: string) => Promise<void> };

async function route(audio: PitchAudio, speaker: string | null | undefined): Promise<void> {
  const id = speaker?.trim() ?? '';
  if (id === '' || id === 'default' || id === 'communications' || typeof audio.setSinkId !== 'function') return;
  try {
    await audio.setSinkId(id);
  } catch (error) {
    console.warn('Failed to route audio output device', error);
  }
}

function stopCurrent(): void {
  const c = current;
  current = null;
  c?.stop();
}

export function stopSpeech(api: ControllerApi, emotion = 'idle'): void {
  serial += 1;
  stopCurrent();
  try {
    window.speechSynthesis?.cancel();
  } catch {
    // No speech synthesis.
  }
  if (animation !== null) {
    window.clearTimeout(animation);
    animation = null;
    if (api.state().emotion === 'speaking') api.setEmotion(emotion);
  }
}

export function animateSpeaking(api: ControllerApi, text: string, emotion: string, rate = 1): void {
  if (animation !== null) window.clearTimeout(animation);
  api.setEmotion('speaking');
  animation = window.setTimeout(() => {
    animation = null;
    if (api.state().emotion === 'speaking') api.setEmotion(emotion);
  }, speakingMs(text, rate));
}


// Plays the core's audio for the text in the given preferences (the current ones by default);
// resolves whether audio started.
export async function playSpeech(api: ControllerApi, text: string, emotion: string, preferences?: AppConfig): Promise<SpeechResult> {
  const s = api.state();
  const prefs = preferences ?? s.config;
  if (!s.inShell || prefs.muted || s.featureFlags?.tts_enabled === false) return 'not_played';
  const mine = ++serial;
  const { audio: audioData, noService } = await bridge.synthesizeSpeech({ text, language: languageOf(prefs), voiceProfile: prefs.voice_profile });
  if (noService) return 'no_service';
  if (!audioData || mine !== serial) return 'not_played';
  stopCurrent();
  const src = `data:${audioData.mime_type};base64,${audioData.audio_base64}`;
  const v = outputVolumeOf(prefs.output_volume);
  const r = speechRateOf(prefs.speech_rate);
  const voice = prefs.voice_profile;
  const rs = voiceRate(r, voice);
  const robot = voice.startsWith('robot_');
  const restore = () => {
    if (api.state().emotion === 'speaking') api.setEmotion(emotion);
  };
  const audio = new Audio() as PitchAudio;
  audio.preload = 'auto';
  audio.src = src;
  const Ctx = audioContextClass();
  let teardown = () => {};
  if (robot && rs < 1.7 && Ctx) {
    audio.volume = 1;
    audio.playbackRate = rs;
    audio.preservesPitch = false;
    try {
      const ctx = new Ctx();
      const chain = buildRobotChain(ctx, audio, robotSettings(voice, rs > 1.04, languageOf(prefs) === 'en', v, s.evolution.voice));
      teardown = chain.teardown;
      await route(audio, prefs.speaker_output_device_id);
      await ctx.resume();
      chain.start();
    } catch (error) {
      console.warn('Robot voice chain failed', error);
      teardown();
      return 'not_played';
    }
  } else {
    audio.volume = v;
    audio.playbackRate = robot ? rs : r;
    audio.preservesPitch = !robot;
    await route(audio, prefs.speaker_output_device_id);
  }
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    if (current === playing) current = null;
    teardown();
    restore();
  };
  const playing: Playing = {
    stop() {
      audio.pause();
      audio.removeAttribute('src');
      audio.load();
      end();
    },
  };
  audio.onended = end;
  audio.onerror = end;
  current = playing;
  api.setEmotion('speaking');
  try {
    await audio.play();
    api.reportAiUsage({ tts_chars: Array.from(text.trim()).length });
    return 'played';
  } catch (error) {
    console.warn('Failed to play speech', error);
    end();
    return 'not_played';
  }
}

// Resolves once the audio started or could not be played (then the speaking animation runs).
function speak(api: ControllerApi, text: string, emotion: string, preferences?: AppConfig): Promise<SpeechResult> {
  api.stopPerformance();
  return playSpeech(api, text, emotion, preferences).then((result) => {
    if (result !== 'played') animateSpeaking(api, text, emotion, (preferences ?? api.state().config).speech_rate);
    return result;
  });
}

export function speakReply(api: ControllerApi, text: string, emotion: string, preferences?: AppConfig): void {
  void speak(api, text, emotion, preferences);
}

// What each voice says of itself in the onboarding preview.
const VOICE_PREVIEW_LINES: Readonly<Record<string, Bilingual<string>>> = {
  robot_f1: { id: 'Halo, aku robot cewek imut A. Suaraku kecil, gemas, dan gembira.', en: 'Hi, I am cute robot girl A. Tiny, cheerful, and super fun.' },
  robot_f2: { id: 'Halo, aku robot cewek imut B. Suaraku kecil, lembut, manis, dan menenangkan.', en: 'Hi, I am cute robot girl B. Tiny, soft, sweet, and cozy.' },
  robot_m1: { id: 'Halo, aku robot cowok imut A. Suaraku kecil, hangat, ramah, dan santai.', en: 'Hi, I am cute robot boy A. Tiny, warm, friendly, and easygoing.' },
  robot_m2: { id: 'Halo, aku robot cowok imut B. Suaraku kecil, aktif, playful, dan penuh semangat.', en: 'Hi, I am cute robot boy B. Tiny, playful, energetic, and lively.' },
};
const OTHER_VOICE_PREVIEW: Bilingual<string> = { id: 'Halo, aku robot netral. Suaraku kecil, lucu, dan playful.', en: 'Hi, I am robot neutral. Tiny, playful, and adorable.' };

export function voicePreviewLine(language: string, voice: string): string {
  return t(VOICE_PREVIEW_LINES[voice] ?? OTHER_VOICE_PREVIEW, language);
}

// The onboarding preview's notice stays this long after playback started or failed.
const PREVIEW_NOTICE_MS = 1_800;
const PREVIEW_PLAYING: Bilingual<string> = { id: 'Memutar preview suara {name}...', en: 'Playing {name} voice preview...' };
// Shown instead when the core has no speech service, as long as the flag notice.
const NO_VOICE_SERVICE = NOTICES.noVoiceService;
let previewing = false;

// The panel's preview speaks in the configured voice; the onboarding preview speaks the chosen
// voice's own line in the chosen language, even muted, and resolves when it is over. Null when
// nothing was started.
function previewVoice(api: ControllerApi, choice?: VoicePreviewChoice): Promise<SpeechResult> | null {
  const s = api.state();
  if (s.featureFlags?.tts_enabled === false) {
    api.showBubble(flagNotice(s.config, s.featureFlags), BUBBLE_DEFAULT_MS);
    return null;
  }
  // The onboarding form's name, as typed, over the stored one.
  const name = petNameOf(choice ?? s.config);
  if (!choice) {
    return speak(api, t({ id: `Halo, aku ${name}. Ini contoh suara Bahasa Indonesia.`, en: `Hi, I am ${name}. This is your English voice preview.` }, s.config.language), 'happy');
  }
  if (previewing) return null;
  previewing = true;
  const language = languageOf(choice.language);
  const notice = fill(t(PREVIEW_PLAYING, language), { name });
  api.setBubbleText(notice);
  const prefs: AppConfig = { ...s.config, language, voice_profile: choice.voice_profile, muted: false };
  return speak(api, voicePreviewLine(language, choice.voice_profile), 'happy', prefs)
    .then((result) => {
      if (result === 'no_service' && api.state().bubbleText === notice) api.showBubble(fill(t(NO_VOICE_SERVICE, language), { name }), BUBBLE_DEFAULT_MS);
      return result;
    })
    .catch((): SpeechResult => 'not_played')
    .then((result) => new Promise<SpeechResult>((done) => window.setTimeout(() => done(result), PREVIEW_NOTICE_MS)))
    .then((result) => {
      previewing = false;
      if (api.state().bubbleText === notice) api.setBubbleText(null);
      return result;
    });
}

export const soundPort: SoundPort = { playSound, playEmotionSound, playPerformanceMusic, stopPerformanceSounds };

export const speechPort: SpeechPort = {
  speakReply,
  animateSpeaking,
  stopSpeech,
  previewVoice,
  isSpeaking: () => current !== null || animation !== null,
  playingAudio: () => current !== null,
};
