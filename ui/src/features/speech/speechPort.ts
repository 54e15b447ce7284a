// Sounds and spoken replies: silent until the audio lands.
import type { SoundPort, SpeechPort } from '../../controller/contracts';

const nothing = () => {};

export const soundPort: SoundPort = { playSound: nothing, playEmotionSound: nothing };

export const speechPort: SpeechPort = {
  speakReply: nothing,
  animateSpeaking: nothing,
  stopSpeech: nothing,
  previewVoice: nothing,
  isSpeaking: () => false,
};
