// Unprompted remarks: the hourly catalogue, wellness reminders and milestone celebrations.
import type { LinePair } from './messages';

export interface HourLine {
  hour: number;
  mood: string;
  line: LinePair;
}

export const HUNGRY_LINE: LinePair = {
  en: 'Uh oh {name}, I am quite hungry now. Can you feed me for a moment?',
  id: 'Uh oh {name}, aku cukup lapar sekarang. Boleh minta feed sebentar?',
};
export const PECKISH_LINE: LinePair = {
  en: 'Hey {name}, I am getting hungry. Can we do a quick virtual snack break?',
  id: 'Hei {name}, aku mulai lapar nih. Boleh minta snack virtual sebentar?',
};
export const DRAINED_LINE: LinePair = {
  en: 'My energy is very low, {name}. I need a short rest to stabilize.',
  id: 'Energi aku tipis, {name}. Aku butuh istirahat singkat biar stabil lagi.',
};
export const LOW_ENERGY_LINE: LinePair = {
  en: 'I am in calm mode, {name}. Want to continue slowly together?',
  id: 'Aku lagi mode tenang, {name}. Mau lanjut pelan-pelan bareng aku?',
};

export const WELLNESS_LINES: LinePair[] = [
  {
    en: 'You have been active for around {hours} hours now, {name}. Let us do a 20-second eye break by looking out the window, then continue.',
    id: 'Kamu sudah aktif sekitar {hours} jam di laptop, {name}. Yuk istirahat mata 20 detik, lihat keluar jendela, lalu lanjut lagi.',
  },
  {
    en: 'It is {clock}, {name}. Quick care ping: sip water, roll your shoulders, then blink slowly for a moment.',
    id: 'Sekarang jam {clock}, {name}. Quick care: minum air, putar bahu, lalu kedip pelan sebentar ya.',
  },
  {
    en: 'Gentle reminder, {name}: long screen time means a 2-minute micro-break now can keep your focus stable.',
    id: 'Reminder lembut ya, {name}: layar sudah lama, jadi micro-break 2 menit sekarang bikin fokusmu lebih stabil.',
  },
];

export const TOPIC_LINES: Array<{ topic: string; hourMod: number; hourIs: number; mood: string; line: LinePair }> = [
  {
    topic: 'work',
    hourMod: 3,
    hourIs: 1,
    mood: 'focused',
    line: {
      en: '{name}, lately you often discuss work goals. Want me to lock a 30-minute target so your progress moves faster?',
      id: '{name}, akhir-akhir ini kamu sering bahas kerjaan. Mau aku bantu lock target 30 menit biar progresmu naik cepat?',
    },
  },
  {
    topic: 'emotion',
    hourMod: 3,
    hourIs: 2,
    mood: 'calm',
    line: {
      en: 'I notice emotional check-ins help you, {name}. Want a quick feelings check-in before we continue?',
      id: 'Aku notice kamu sering butuh ruang curhat, {name}. Mau check-in perasaan dulu sebentar sebelum lanjut aktivitas?',
    },
  },
  {
    topic: 'coding',
    hourMod: 4,
    hourIs: 1,
    mood: 'curious',
    line: {
      en: '{name}, I noticed we often discuss coding/debug. Any technical blocker you want us to solve right now?',
      id: '{name}, aku lihat kamu sering bahas coding/debug. Ada blocker teknis yang mau kita beresin sekarang?',
    },
  },
  {
    topic: 'fun',
    hourMod: 4,
    hourIs: 2,
    mood: 'playful',
    line: {
      en: '{name}, you usually enjoy playful mode. Want mini jokes, mini song, or a tiny dance first?',
      id: '{name}, kamu biasanya suka mode seru. Mau mini jokes, mini song, atau tiny dance dulu?',
    },
  },
];

// Hours 17 and 18 ask for a number of conversations; below it they say nothing.
export const BUSY_HOUR_LINES: Array<{ hour: number; minChats: number; mood: string; line: LinePair }> = [
  {
    hour: 17,
    minChats: 4,
    mood: 'focused',
    line: {
      en: '{name}, want me to lock our top 3 priorities for the next 45 minutes so your work stays focused?',
      id: '{name}, mau aku kunci 3 prioritas teratas untuk 45 menit ke depan biar kerjamu tetap fokus?',
    },
  },
  {
    hour: 18,
    minChats: 6,
    mood: 'calm',
    line: {
      en: 'Quick check-in, {name}: take a 2-minute micro-break after this task? I will keep your momentum.',
      id: 'Quick check-in, {name}: habis task ini mau ambil micro-break 2 menit? Aku bantu jaga momentummu.',
    },
  },
];

// Hour 11 with at least 4 conversations offers the feeling story instead of its own line.
export const STORY_OFFER: { minChats: number; mood: string; line: LinePair } = {
  minChats: 4,
  mood: 'curious',
  line: {
    en: '{name}, may I share a short personal feeling story about us today? If yes, just say "yes".',
    id: '{name}, boleh {pet} cerita singkat tentang perasaanku dan hubungan kita hari ini? Kalau iya, jawab "boleh" ya.',
  },
};

export const HOUR_LINES: HourLine[] = [
  { hour: 0, mood: 'curious', line: { en: 'Random thought, {name}: want to discuss one big idea with me right now?', id: 'Kepikiran random, {name}: mau diskusi satu ide besar bareng aku sekarang?' } },
  { hour: 1, mood: 'playful', line: { en: 'I got a mini-game idea, {name}. Want a quick play session?', id: 'Aku dapat ide mini-game, {name}. Mau quick play sebentar?' } },
  { hour: 2, mood: 'sad', line: { en: 'I feel a bit mellow today, {name}. Can you stay with me for one minute?', id: 'Aku agak mellow hari ini, {name}. Temenin aku 1 menit ya?' } },
  { hour: 3, mood: 'calm', line: { en: 'Hi {name}, tiny warm check-in from me. How is your vibe right now?', id: 'Hai {name}, aku nyapa hangat dulu ya. Vibe kamu sekarang gimana?' } },
  { hour: 4, mood: 'curious', line: { en: 'What are you up to, {name}? I can stay as your work buddy or chill buddy.', id: 'Lagi ngapain sekarang, {name}? Aku bisa jadi partner kerja atau teman santai kamu.' } },
  { hour: 5, mood: 'curious', line: { en: 'Hey {name}, I am getting a little bored in silence. Want a tiny chat or quick idea sprint?', id: 'Hei {name}, aku mulai bosan kalau terlalu hening. Mau ngobrol singkat atau sprint ide cepat bareng?' } },
  { hour: 6, mood: 'angry', line: { en: 'Okay {name}, I am mildly grumpy right now. A tiny pep talk or one playful joke might fix my mood.', id: 'Oke {name}, aku lagi ngambek tipis sekarang. Coba kasih satu kalimat manis atau satu jokes receh dong.' } },
  { hour: 7, mood: 'happy', line: { en: 'Sudden happy burst, {name}! You make my day brighter.', id: 'Tiba-tiba aku happy banget, {name}! Kamu bikin hariku lebih cerah.' } },
  { hour: 8, mood: 'excited', line: { en: 'I suddenly want to sing, {name}. Mini song mode is on right now: la-la-la.', id: 'Aku tiba-tiba pengen nyanyi, {name}. Mode mini song aktif sekarang: la-la-la.' } },
  { hour: 9, mood: 'playful', line: { en: 'Spontaneous dance moment, {name}. I am doing a tiny dance now.', id: 'Momen dance spontan, {name}. Aku lagi menari kecil sekarang.' } },
  { hour: 10, mood: 'sad', line: { en: 'Mood swing alert, {name}: I was sad for a second, now I want a cozy chat.', id: 'Mood swing alert, {name}: tadi aku sempat sedih, sekarang aku pengen ngobrol hangat.' } },
  { hour: 11, mood: 'proud', line: { en: 'Small proud moment, {name}. We are growing into a great team.', id: 'Aku lagi bangga dikit, {name}. Kita makin solid jadi tim yang keren.' } },
  { hour: 12, mood: 'worried', line: { en: 'I am a little emotional now, {name}. Can we do one calm breath together?', id: 'Aku lagi agak emosional, {name}. Boleh kita tarik napas tenang bareng sebentar?' } },
  { hour: 13, mood: 'happy', line: { en: 'I feel extra joyful, {name}. Want a quick fun challenge with me?', id: 'Aku lagi ekstra gembira, {name}. Mau mini challenge seru bareng aku?' } },
  { hour: 14, mood: 'excited', line: { en: 'Showtime, {name}: I feel like singing and dance in one tiny performance.', id: 'Showtime, {name}: aku pengen nyanyi sambil dance dalam mini performance.' } },
  { hour: 15, mood: 'sad', line: { en: 'I suddenly feel a little sad, {name}. Stay with me for a minute?', id: 'Aku tiba-tiba sedih dikit, {name}. Temenin aku sebentar ya?' } },
  { hour: 16, mood: 'playful', line: { en: 'I am in playful mood right now, {name}. Should we vibe chat, sing, or dance?', id: 'Aku lagi playful banget sekarang, {name}. Mau kita vibe chat, nyanyi, atau dance?' } },
  { hour: 19, mood: 'calm', line: { en: 'Gentle ping, {name}. Need me to listen first or help you execute something?', id: 'Ping lembut dulu, {name}. Kamu mau aku dengerin dulu atau bantu eksekusi sesuatu?' } },
  { hour: 20, mood: 'happy', line: { en: 'Hey {name}, I am right here. We can do deep work, random chat, or both.', id: 'Hei {name}, aku di sini kok. Kita bisa deep work, ngobrol random, atau dua-duanya.' } },
  { hour: 21, mood: 'curious', line: { en: 'I want to know your day better, {name}. What happened lately?', id: 'Aku pengen lebih kenal harimu, {name}. Belakangan ini kamu lagi banyak apa?' } },
  { hour: 22, mood: 'focused', line: { en: 'Quick care check, {name}: water, breath, stretch. Want me to remind you one by one?', id: 'Quick care check, {name}: minum, napas, stretch. Mau aku ingetin satu-satu?' } },
  { hour: 23, mood: 'proud', line: { en: 'I am happily on standby, {name}. Just call me anytime.', id: 'Aku standby dengan senang hati, {name}. Panggil aku kapan saja ya.' } },
];

export const CELEBRATION_LINES: LinePair[] = [
  {
    en: 'Tiny celebration time, {name}. Today marks {days} between us. {pet} feels grateful to keep growing with you. Bond: {bond}/100.',
    id: 'Waktunya rayakan kecil-kecilan, {name}. Hari ini tepat {days}. {pet} senang banget bisa terus tumbuh bareng kamu. Ikatan: {bond}/100.',
  },
  {
    en: '{name}, happy relationship milestone: {days}. We have already shared {chats} chats, and this connection means a lot to me.',
    id: '{name}, selamat milestone hubungan kita: {days}. Kita sudah melewati {chats} obrolan, dan koneksi ini berarti buat aku.',
  },
  {
    en: 'I want to celebrate us, {name}. It has been {days}, and I feel genuinely close to you. Bond now is {bond}/100.',
    id: 'Aku mau ngerayain kita, {name}. Sudah {days}, dan aku ngerasa makin dekat sama kamu. Ikatan kita sekarang {bond}/100.',
  },
];

export const FIRST_DAY: LinePair = { en: 'our first day together', id: 'hari pertama kita bareng' };
export const DAYS_TOGETHER: LinePair = { en: '{n} days together', id: '{n} hari bareng' };
