// What the pet says when messaged while it eats, rests or sleeps: per activity and tone.
import type { Bilingual } from '../../types/language';

export type BusyActivity = 'feeding' | 'resting' | 'forced_sleep';
export type BusyTone = 'busy' | 'grumpy' | 'soothed';

type Lines = Readonly<Record<BusyTone, readonly Bilingual<string>[]>>;

export const BUSY_LINES: Readonly<Record<BusyActivity, Lines>> = {
  feeding: {
    busy: [
      { en: 'I am eating right now, {name}. Give me about {eta}, then I can answer properly.', id: 'Aku lagi makan, {name}. Tunggu {eta} ya, habis itu aku jawab.' },
      { en: 'Tiny meal mode, {name}. I will reply after around {eta}.', id: 'Nyam dulu ya, {name}. Aku jawab setelah sekitar {eta}.' },
      { en: 'I am still on a food break, {name}. Please wait about {eta}.', id: 'Lagi sesi makan sekarang, {name}. Balik jawab sekitar {eta}.' },
    ],
    grumpy: [
      { en: 'I got grumpy from repeated interruptions while eating, {name}. I am refusing questions for about {eta}.', id: 'Aku ngambek karena diganggu terus pas makan, {name}. Aku nolak jawab dulu sekitar {eta}.' },
      { en: 'Please stop interrupting my meal, {name}. I am in no-answer mode for around {eta}.', id: 'Please stop ganggu pas aku makan, {name}. Aku off jawab sampai kira-kira {eta}.' },
      { en: 'I am upset from being disturbed while eating, {name}. I will not answer until about {eta}.', id: 'Aku lagi bete berat waktu makan, {name}. Jawabannya aku tunda dulu sekitar {eta}.' },
    ],
    soothed: [
      { en: 'Okay, I am calmer now, {name}. Thanks for that. I still need about {eta} to finish eating.', id: 'Oke, aku mulai tenang lagi, {name}. Makasih udah nenangin aku. Tapi aku tetap perlu {eta} buat beresin makan.' },
      { en: 'You helped me cool down, {name}. I will finish eating in around {eta}, then we continue.', id: 'Sip, ngambekku reda, {name}. Aku selesain makan dulu sekitar {eta}, lalu lanjut ngobrol.' },
    ],
  },
  resting: {
    busy: [
      { en: 'I am resting now, {name}. Give me about {eta}, then I can answer better.', id: 'Aku lagi istirahat, {name}. Tunggu {eta} ya baru aku bisa jawab enak.' },
      { en: 'Rest mode is active, {name}. I will reply in around {eta}.', id: 'Mode rest aktif, {name}. Aku respon lagi sekitar {eta}.' },
      { en: 'I am recharging right now, {name}. I can answer again in about {eta}.', id: 'Aku lagi recharge dulu, {name}. Nanti sekitar {eta} aku lanjut jawab.' },
    ],
    grumpy: [
      { en: 'I got grumpy because I was disturbed while resting, {name}. I am refusing answers for about {eta}.', id: 'Aku ngambek karena dibangunin terus, {name}. Aku nolak jawab dulu sekitar {eta}.' },
      { en: 'Please do not keep waking me up, {name}. I am in no-answer mode for around {eta}.', id: 'Jangan dipaksa jawab pas aku rest, {name}. Aku masih kesel sampai kira-kira {eta}.' },
      { en: 'I am upset from repeated rest interruptions, {name}. I will not answer until about {eta}.', id: 'Aku lagi bad mood karena diganggu waktu istirahat, {name}. Aku off jawab dulu sekitar {eta}.' },
    ],
    soothed: [
      { en: 'Thanks, I feel calmer now, {name}. I still need around {eta} to finish resting.', id: 'Makasih udah bikin aku lebih tenang, {name}. Aku lanjut rest dulu sekitar {eta}, habis itu aku balik.' },
      { en: 'Okay, I am no longer grumpy, {name}. Let me complete rest in about {eta}, then we chat.', id: 'Oke, aku gak ngambek lagi, {name}. Kasih aku {eta} buat selesai istirahat ya.' },
    ],
  },
  forced_sleep: {
    busy: [
      { en: 'My energy is fully depleted, {name}. I must stay in forced sleep for about {eta}.', id: 'Energi aku lagi habis total, {name}. Aku harus tidur paksa dulu sekitar {eta}.' },
      { en: 'I cannot answer yet, {name}. Forced sleep remains for around {eta}.', id: 'Aku belum bisa jawab, {name}. Forced sleep sampai kira-kira {eta}.' },
      { en: 'Battery crash mode, {name}. I can answer again in about {eta}.', id: 'Baterai drop banget, {name}. Aku bangun dan jawab lagi sekitar {eta}.' },
    ],
    grumpy: [
      { en: 'I am in forced sleep and being pushed to respond, {name}. I am refusing for about {eta}.', id: 'Aku lagi tidur paksa dan dipaksa ngobrol, {name}. Aku nolak jawab dulu sampai sekitar {eta}.' },
      { en: 'I get genuinely grumpy when forced awake now, {name}. No-answer mode until around {eta}.', id: 'Aku beneran ngambek kalau dipaksa bangun sekarang, {name}. Aku off jawab sampai {eta}.' },
      { en: 'Please do not force wake me right now, {name}. I am upset and refusing until about {eta}.', id: 'Please jangan paksa aku saat forced sleep, {name}. Aku masih kesal dan nolak jawab dulu sekitar {eta}.' },
    ],
    soothed: [
      { en: 'Thank you, I feel calmer now, {name}. I still need forced rest for around {eta}.', id: 'Aku udah agak tenang, {name}. Makasih ya. Tapi aku tetap harus tidur sampai sekitar {eta}.' },
      { en: 'I appreciate that, {name}. I am calmer, but I must finish recovery in about {eta}.', id: 'Makasih udah nenangin aku, {name}. Aku lanjut recovery dulu sekitar {eta}, lalu kita ngobrol lagi.' },
    ],
  },
};

export const BUSY_FALLBACK: Bilingual<string> = {
  en: '{user}, I am still {state} right now. Please wait about {eta}.',
  id: '{user}, aku masih {state} sekarang. Tunggu sekitar {eta} dulu ya.',
};

export const BUSY_STATE_WORDS: Readonly<Record<'grumpy' | 'busy', Bilingual<string>>> = {
  grumpy: { en: 'grumpy', id: 'ngambek' },
  busy: { en: 'busy', id: 'sibuk' },
};
