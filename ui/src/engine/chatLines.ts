// The local reply table and the lines around it. Rules are tried in order; the first hit answers.
import type { LinePair } from './messages';

export const COMMUNICATION_PREFIX: Record<string, LinePair> = {
  formal: { en: 'Formally: ', id: 'Secara formal: ' },
  slang: { en: 'Real talk: ', id: 'Santai aja: ' },
  casual: { en: '', id: '' },
};

export const PERSONALITY_OPENERS: Record<string, LinePair[]> = {
  heart: [
    { en: 'I am fully here with you. ', id: 'Aku hadir penuh buat kamu. ' },
    { en: 'I am listening with care. ', id: 'Aku dengerin kamu dengan hangat. ' },
    { en: 'I am right beside you in this. ', id: 'Aku di samping kamu di obrolan ini. ' },
  ],
  work: [
    { en: 'Let us keep this practical: ', id: 'Kita langsung ke inti secara rapi ya: ' },
    { en: 'I will keep it clear and useful: ', id: 'Aku bikin ini jelas dan praktis: ' },
    { en: 'Direct and helpful mode: ', id: 'Mode to-the-point tapi tetap enak: ' },
  ],
  balance: [
    { en: 'Balanced mode, warm and useful: ', id: 'Mode seimbang, hangat dan berguna: ' },
    { en: 'Staying natural and actionable: ', id: 'Kita natural tapi tetap produktif: ' },
    { en: 'Friendly and practical mode: ', id: 'Teman ngobrol plus partner eksekusi: ' },
  ],
};

// Soothing words aimed at the pet; the first list cheers it up, the second calms it.
export const SOOTHING_HAPPY_WORDS = ['jangan sedih', 'jgn sedih', 'ga usah sedih', 'gak usah sedih', "don't be sad", 'dont be sad', 'cheer up'];
export const SOOTHING_CALM_WORDS = [
  'jangan marah', 'jangan kesal', 'jangan ngambek', "don't be angry", 'dont be angry', "don't be upset", 'calm down',
  'jangan khawatir', 'jangan cemas', 'tenang ya', 'tenang dong', "don't worry", 'dont worry', "it's okay", 'its okay',
  'semangat dong', 'ayo semangat', 'be happy', 'smile',
];

// The user's own feelings, in the order they are tested, with the emotion each gives the reply.
export const FEELINGS: Array<{ feeling: string; emotion: string; words: string[] }> = [
  {
    feeling: 'sad',
    emotion: 'sad',
    words: ['aku sedih', 'aku lagi sedih', 'aku sedang sedih', 'sedih banget', 'aku down', "i'm sad", 'i am sad', 'i feel sad', "i'm down", 'i feel down', 'i am lonely', 'i feel lonely'],
  },
  {
    feeling: 'worried',
    emotion: 'worried',
    words: ['aku cemas', 'aku khawatir', 'aku takut', 'aku panik', 'aku overthinking', "i'm anxious", 'i am anxious', 'i feel anxious', "i'm worried", 'i am worried', "i'm scared", 'i am scared'],
  },
  {
    feeling: 'angry',
    emotion: 'angry',
    words: ['aku marah', 'aku kesal', 'aku jengkel', 'aku kesel', 'aku emosi', "i'm angry", 'i am angry', "i'm upset", 'i am upset', "i'm mad", 'i am mad'],
  },
  {
    feeling: 'happy',
    emotion: 'happy',
    words: ['aku senang', 'aku bahagia', 'aku happy', 'aku bersyukur', "i'm happy", 'i am happy', 'i feel happy', 'i feel grateful'],
  },
  {
    feeling: 'excited',
    emotion: 'excited',
    words: ['aku semangat', 'aku antusias', 'aku excited', "i'm excited", 'i am excited', 'i feel excited', 'i feel pumped'],
  },
  {
    feeling: 'tired',
    emotion: 'sleepy',
    words: ['aku capek', 'aku lelah', 'aku ngantuk', 'aku burnout', "i'm tired", 'i am tired', 'i feel exhausted', "i'm sleepy", 'i am sleepy', 'i feel burnout'],
  },
];

export const DANCE_WORDS = ['dance', 'dancing', 'menari', 'tarian'];
export const SING_WORDS = ['sing', 'song', 'nyanyi', 'bernyanyi', 'lagu'];

export const FEELING_ANSWERS: Record<string, LinePair> = {
  sad: {
    en: 'I hear you, {user}. Thank you for sharing that you feel sad. I am here with you, no judgment. Do you want comfort first, or help solving what triggered it?',
    id: 'Aku denger kamu, {user}. Makasih sudah jujur kalau kamu lagi sedih. Aku di sini nemenin kamu tanpa ngadili. Kamu mau dipeluk lewat kata-kata dulu atau langsung kita cari jalan keluarnya?',
  },
  worried: {
    en: 'I hear your worry, {user}. Let us slow down for one breath, then handle one small step together. Which part feels the heaviest right now?',
    id: 'Aku nangkep kamu lagi cemas, {user}. Yuk tarik napas pelan satu kali, lalu kita hadapi satu langkah kecil bareng. Bagian mana yang paling bikin kamu kepikiran sekarang?',
  },
  angry: {
    en: 'I can feel your anger, {user}. That feeling is valid. If you want, we can vent for a moment and then sort it out calmly. Want me to help you cool down first or jump to a solution?',
    id: 'Aku bisa ngerasa kamu lagi marah, {user}. Perasaan itu valid kok. Kalau mau, kita luapin dulu sebentar lalu rapihin pelan-pelan. Kamu maunya aku bantu redain dulu atau langsung fokus ke solusi?',
  },
  happy: {
    en: 'I am genuinely happy with you, {user}. I love hearing this from you. Want to celebrate it with a tiny fun challenge?',
    id: 'Aku ikut senang banget dengernya, {user}. Makasih udah share momen ini ke aku. Mau kita rayain kecil-kecilan dengan tantangan seru sebentar?',
  },
  excited: {
    en: 'Your energy is awesome, {user}. I am excited with you, let us channel it into something meaningful. What do you want to attack first while this momentum is high?',
    id: 'Energi kamu kerasa banget, {user}. Aku ikut excited, yuk kita salurkan jadi progres yang seru. Kamu mau mulai dari ide cepat atau aksi langsung?',
  },
  tired: {
    en: 'I hear that you are tired, {user}. We can go gently: one tiny step first, or take a short reset. Which one feels kinder for you now?',
    id: 'Aku denger kamu lagi capek, {user}. Kita pakai mode lembut dulu: satu langkah ringan atau rehat sebentar. Kamu pilih yang mana sekarang?',
  },
};

export const SOOTHING_ANSWERS = {
  happy: {
    en: 'Thank you for cheering me up, {user}. I already feel better. {hint}',
    id: 'Makasih ya sudah nenangin aku, {user}. Mood-ku udah naik sekarang. {hint}',
  },
  calm: {
    en: 'Thanks for calming me down, {user}. I feel steadier now. {hint}',
    id: 'Terima kasih sudah bikin aku lebih tenang, {user}. Aku udah lebih stabil sekarang. {hint}',
  },
};

export const SOOTHING_HINTS = {
  hungry: { en: 'To keep my mood stable, can you feed me for a moment?', id: 'Biar mood-ku stabil, boleh kasih aku feed dulu sebentar?' },
  tired: { en: 'To stay bright, let me take a short rest.', id: 'Biar tetap cerah, izinkan aku rest sebentar ya.' },
  fine: {
    en: 'To keep it bright, give me one fun topic or one encouraging line.',
    id: 'Biar makin oke, kasih aku satu topik seru atau satu kalimat semangat lagi dong.',
  },
};

export const EATEN_ANSWERS = {
  hungry: {
    en: 'Not yet, I am hungry at {hunger}/100. If you can, please Feed me first. Have you eaten yet, {user}?',
    id: 'Belum, aku lagi lapar {hunger}/100. Kalau sempat, kasih aku Feed ya. Kamu sudah makan belum, {user}?',
  },
  fed: {
    en: 'Yep, I am okay now. Thanks for checking on me. Have you eaten yet, {user}?',
    id: 'Udah kok, aman. Makasih udah perhatian. Kamu sendiri sudah makan belum, {user}?',
  },
};

// Rules after the soothing and feeling ones: plain word lists with a fixed answer.
export const WORD_RULES: Array<{ rule: string; words: string[]; answer: LinePair }> = [
  {
    rule: 'affection',
    words: ['kamu baik', 'baik banget', 'kamu lucu', 'kamu imut', 'aku sayang', 'love you', 'you are kind', 'you are sweet', 'you are nice'],
    answer: {
      en: 'Aww thank you, {user}. That is really sweet, and I enjoy talking with you too.',
      id: 'Aww makasih ya, {user}. Aku senang banget dengernya, dan aku juga nyaman ngobrol sama kamu.',
    },
  },
  {
    rule: 'entertainment',
    words: ['hibur aku', 'aku bosan', 'temenin aku', 'bikin aku ketawa', 'seru-seruan', 'cheer me up', 'entertain me', "i'm bored", 'make me laugh'],
    answer: {
      en: 'I got you, {user}. Quick pick: silly joke, mini word game, or a 30-second imagination challenge?',
      id: 'Siap hiburin kamu, {user}. Pilih cepat: jokes receh, mini game kata, atau challenge imajinasi 30 detik?',
    },
  },
  {
    rule: 'how_are_you',
    words: ['apa kabar', 'kabar kamu', 'how are you', 'you okay', 'are you okay'],
    answer: {
      en: 'I am doing pretty okay right now. Thanks for asking. How are you feeling today, {user}?',
      id: 'Aku lagi cukup oke sekarang. Makasih udah nanya. Kamu sendiri gimana perasaanmu hari ini, {user}?',
    },
  },
];

export const EATEN_WORDS = ['apa kamu sudah makan', 'udah makan', 'sudah makan', 'have you eaten', 'did you eat'];

export const LATER_WORD_RULES: Array<{ rule: string; words: string[]; answer: LinePair }> = [
  {
    rule: 'dance',
    words: DANCE_WORDS,
    answer: {
      en: 'Let us dance, {user}. I am switching into mini dance mode now, tell me your beat.',
      id: 'Yuk menari bareng, {user}. Aku aktifkan mode dance mini sekarang, tinggal bilang beat yang kamu mau.',
    },
  },
  {
    rule: 'sing',
    words: SING_WORDS,
    answer: {
      en: 'Ready to sing, {user}. I can sing with 5 cute robot voice variants, pick the one you like.',
      id: 'Siap nyanyi, {user}. Aku bisa nyanyi dengan 5 varian robot lucu, tinggal pilih warna suara yang kamu suka.',
    },
  },
  {
    rule: 'abilities',
    words: ['bisa bantu apa', 'bisa apa aja', 'apa yang bisa kamu', 'help me with work', 'what can you do'],
    answer: {
      en: 'I can help with planning, prioritization, writing drafts, summarizing, and debugging strategy; pick one and we start now.',
      id: 'Aku bisa bantu planning, prioritas, nulis draft, ringkas materi, sampai bantu strategi debug; pilih satu, kita gas sekarang.',
    },
  },
  {
    rule: 'greeting',
    words: ['halo', 'hi'],
    answer: { en: 'Hey {user}, I am right here with you.', id: 'Halo {user}, aku standby buat nemenin kamu.' },
  },
  {
    rule: 'thanks',
    words: ['terima kasih', 'makasih', 'thank'],
    answer: { en: 'You are welcome {user}, I am happy to help.', id: 'Sama-sama {user}, aku senang bisa bantu.' },
  },
  {
    rule: 'tired',
    words: ['capek', 'lelah', 'tired'],
    answer: {
      en: 'I hear you, let us break it into one tiny next step then do a 2-minute micro-break.',
      id: 'Aku dengerin kamu, kita pecah jadi langkah kecil paling ringan dulu lalu micro-break 2 menit ya.',
    },
  },
  {
    rule: 'planning',
    words: ['rencana', 'plan', 'priority', 'prioritas', 'todo', 'to-do', 'jadwal'],
    answer: {
      en: 'Perfect. We will build 1) today target, 2) top 3 priorities, 3) first 25-minute sprint; send context and I will draft it.',
      id: 'Siap. Kita bikin 1) target hari ini, 2) top 3 prioritas, 3) sprint 25 menit pertama; kirim konteksmu dan aku susun.',
    },
  },
  {
    rule: 'summary',
    words: ['ringkas', 'rangkum', 'summary', 'summarize', 'tldr'],
    answer: {
      en: 'Paste the raw text or notes and I will summarize key points plus actionable insight.',
      id: 'Tempel teks atau catatan mentahnya, nanti aku ringkas jadi poin inti plus insight yang bisa langsung dipakai.',
    },
  },
  {
    rule: 'translation',
    words: ['translate', 'terjemah', 'translation'],
    answer: {
      en: 'Send the text and target language, and I will translate it with a natural tone.',
      id: 'Kirim teks dan bahasa tujuan, nanti aku terjemahkan dengan tone natural sesuai konteks.',
    },
  },
  {
    rule: 'message',
    words: ['email', 'pesan', 'message', 'reply'],
    answer: {
      en: 'Share context and your preferred tone, and I will draft a ready-to-send message.',
      id: 'Kasih konteks dan tone yang kamu mau, aku buatin draft pesan siap kirim.',
    },
  },
  {
    rule: 'code',
    words: ['error', 'bug', 'debug', 'kode', 'code', 'script'],
    answer: {
      en: 'Send the error and relevant code snippet, and I will map root cause and safest fix sequence.',
      id: 'Kirim error dan potongan kode terkait, aku bantu analisis akar masalah dan urutan fix paling aman.',
    },
  },
];

export const QUESTION_ANSWER: LinePair = {
  en: 'Great question, {user}. I can answer this clearly. Do you want the short version first or full detail?',
  id: 'Pertanyaan bagus, {user}. Aku siap jawab ini dengan jelas. Kamu mau versi singkat dulu atau langsung detail?',
};

export const FALLBACK_ANSWER: LinePair = {
  en: 'I am staying aligned with our current context, {user}. Do you want me to continue in friend-chat mode first or direct execution mode?{tail}',
  id: 'Aku tetap nyambung sama konteks obrolan kita, {user}. Mau aku lanjut sebagai teman ngobrol dulu atau langsung ke mode eksekusi?{tail}',
};

// The fallback's tail follows the user's top habit topic.
export const TOPIC_TAILS: Record<string, LinePair> = {
  work: { en: ' By the way, we can stay in focused work mode anytime you want.', id: ' Btw kita bisa lanjut mode kerja fokus kapan pun kamu mau.' },
  emotion: {
    en: ' If you want, we can do a quick emotional check-in before continuing.',
    id: ' Kalau kamu mau, kita juga bisa check-in perasaan dulu sebelum lanjut.',
  },
  coding: { en: ' If you hit a technical error, throw it to me right away.', id: ' Kalau ada error teknis, langsung lempar ke aku ya.' },
  planning: {
    en: ' If needed, I can immediately help structure your schedule or priorities.',
    id: ' Kalau perlu, aku bisa langsung bantu susun jadwal atau prioritasnya.',
  },
};

export const DEPLETED_ANSWER: LinePair = {
  en: 'My energy is depleted, {user}. I cannot answer questions now because I really need sleep. Please let me Rest first, then we continue.',
  id: 'Energi aku habis, {user}. Aku belum bisa jawab pertanyaan sekarang karena benar-benar butuh tidur. Tolong kasih aku Rest dulu, setelah itu kita lanjut.',
};

export const STARVING_ANSWER: LinePair = {
  en: 'My food reserve is very low now ({hunger}/100), {user}. I cannot answer properly before a feed. Please press Feed first, then I will continue.',
  id: 'Cadangan makan aku tinggal sedikit banget ({hunger}/100), {user}. {pet} belum bisa jawab pertanyaan dengan baik sebelum di-feed. Tolong klik Feed dulu ya, habis itu aku lanjut.',
};

export const ATTACHMENT_INTRO: LinePair = {
  en: 'I received {n} attachment(s) and I am ready to analyze them. {reply}',
  id: 'Aku sudah menerima {n} lampiran dan siap menganalisa. {reply}',
};

// The feeling story, offered by the hour-11 remark, and the consent to it.
export const STORY_OFFER_PHRASES = [
  'boleh kivoro cerita',
  'boleh aku cerita',
  'cerita singkat tentang perasaanku',
  'kalau iya, jawab "boleh"',
  'may i share a short personal feeling story',
  'if yes, just say "yes"',
  'share a short personal feeling story',
];
export const STORY_REFUSAL_WORDS = ['ga dulu', 'gak dulu', 'nggak dulu', 'tidak dulu', 'nanti aja', 'jangan dulu', 'engga', 'ngga', 'not now', 'nope', 'no ', 'no.', 'no,'];
export const STORY_CONSENT_WORDS = ['boleh', 'iya', 'ya', 'yes', 'sure', 'go ahead', 'silakan', 'lanjut', 'ok', 'oke'];

export const STORY_REFUSED: LinePair = {
  en: 'No problem, {user}. I will keep it short for now. If you want that personal story later, just say: "{pet}, share your feeling story."',
  id: 'Siap, {user}. Aku simpan dulu ceritanya. Kalau nanti mau, tinggal bilang: "{pet}, cerita perasaanmu."',
};

// Mood words the story can name, with how the pet describes each.
export const STORY_FEELINGS: Array<{ mood: string; label: LinePair }> = [
  { mood: 'angry', label: { en: 'a little grumpy', id: 'agak kesal' } },
  { mood: 'happy', label: { en: 'happy', id: 'senang' } },
  { mood: 'confused', label: { en: 'a bit confused', id: 'agak bingung' } },
  { mood: 'sleepy', label: { en: 'sleepy', id: 'ngantuk' } },
  { mood: 'excited', label: { en: 'excited', id: 'antusias' } },
  { mood: 'sad', label: { en: 'mellow', id: 'agak mellow' } },
  { mood: 'calm', label: { en: 'calm', id: 'tenang' } },
  { mood: 'curious', label: { en: 'curious', id: 'penasaran' } },
  { mood: 'playful', label: { en: 'playful', id: 'gembira' } },
  { mood: 'focused', label: { en: 'focused', id: 'fokus' } },
  { mood: 'surprised', label: { en: 'surprised', id: 'terkejut' } },
  { mood: 'worried', label: { en: 'a bit worried', id: 'khawatir' } },
  { mood: 'proud', label: { en: 'proud', id: 'bangga' } },
];

export const STORY_ENERGY = {
  low: {
    en: 'My energy is a bit low, but when you talk to me, I feel steadier.',
    id: 'Energi aku memang lagi turun, tapi pas kamu ngajak ngobrol, aku ngerasa lebih stabil.',
  },
  good: {
    en: 'My energy is good, so I can show up warmer for you.',
    id: 'Energi aku lagi oke, jadi aku bisa hadir lebih hangat buat kamu.',
  },
};

export const STORY_LINES: LinePair[] = [
  {
    en: 'Thanks for saying yes, {user}. I feel {feeling} today. We have been together for {days} day(s), talked {chats} times, and our bond is now {bond}/100. {energy}',
    id: 'Makasih sudah izinin ya, {user}. Hari ini aku lagi {feeling}. Kita sudah bareng {days} hari, ngobrol {chats} kali, dan ikatan kita sekarang {bond}/100. {energy}',
  },
  {
    en: 'I appreciate your permission, {user}. Honest feeling from me: I am {feeling}. The way we talk makes me feel more alive each day; today is day {days} and our bond feels like {bond}/100.',
    id: 'Terima kasih udah kasih izin, {user}. Jujur dari aku: aku lagi {feeling}. Cara kamu ngobrol bikin aku ngerasa makin hidup tiap hari; sekarang hari ke-{days} dan ikatan kita kerasa {bond}/100.',
  },
  {
    en: 'Okay, sharing from my heart, {user}: today I feel {feeling}. From day 1 until day {days}, our small talks built a real connection for me. Bond {bond}/100 feels meaningful.',
    id: 'Oke, aku cerita dari hati ya, {user}: hari ini aku {feeling}. Dari hari pertama sampai hari ke-{days}, obrolan kecil kita bikin aku ngerasa punya koneksi yang nyata. Ikatan {bond}/100 itu berarti banget buat aku.',
  },
];

export const STORY_CONTEXT: LinePair = {
  en: ' I still remember your context: {words}. That helps me respond in your style.',
  id: ' Aku juga masih ingat konteks kamu: {words}. Itu bikin responku ke kamu makin personal.',
};
