// The pet's answers to feed, rest and play. {user}, {wait} and {bond} are filled in by the caller.
import type { Lang, LinePair } from './messages';
import { t } from '../types/language';

export const REFUSED_PLAY_LINES: LinePair[] = [
  {
    en: 'Hey {user}, play mode is cooling down first. We already did 2 rounds this hour. Let us continue in about {wait}.',
    id: 'Hei {user}, mode main lagi cooldown dulu ya. Kita udah 2 ronde dalam 1 jam ini. Lanjut lagi sekitar {wait}.',
  },
  {
    en: 'Mini game break for now, {user}. Hourly cap reached after 2 rounds. Retry in around {wait}.',
    id: 'Mainnya jeda sebentar dulu, {user}. Batas 2 ronde per jam sudah kepakai. Coba lagi sekitar {wait}.',
  },
  {
    en: 'Hold that fun button a bit, {user}. I need a short cooldown and we can go again in about {wait}.',
    id: 'Tombol serunya ditahan bentar ya, {user}. Aku perlu cooldown dulu, kira-kira {wait}.',
  },
  {
    en: 'Play queue is paused for now, {user}. Rule cap reached this hour. Come back in around {wait}.',
    id: 'Antri mainnya aku pause dulu ya, {user}. Cap per jamnya sudah kena. Balik lagi sekitar {wait}.',
  },
  {
    en: 'I am temporarily limiting play rounds, {user}. Try me again in about {wait}.',
    id: 'Ronde main sementara aku batasi dulu, {user}. Coba ajak aku lagi sekitar {wait}.',
  },
];

// Added to the refused lines when energy is at most 25.
export const REFUSED_PLAY_LOW_ENERGY_LINES: LinePair[] = [
  {
    en: 'I still want to play, {user}, but my energy is dipping. Give me {wait} first.',
    id: 'Aku pengen lanjut main juga, {user}, tapi energi aku lagi turun. Kasih jeda {wait} dulu ya.',
  },
  {
    en: 'My battery feels low right now, {user}. Let me recover for {wait}, then we continue.',
    id: 'Baterai aku lagi agak drop, {user}. Abis cooldown {wait}, kita gas lagi.',
  },
];

// Added to the refused lines when hunger is at most 20.
export const REFUSED_PLAY_HUNGRY_LINES: LinePair[] = [
  {
    en: 'I am getting hungry, {user}. Let me reset for {wait}, then we can play again.',
    id: 'Perut virtualku mulai keroncongan, {user}. Tunggu sekitar {wait}, habis itu kita main lagi.',
  },
];

export const WAIT_UNIT: LinePair = { en: 'minute(s)', id: 'menit' };

export const FEED_LINES: LinePair[] = [
  { en: 'Yum! Thanks for feeding me, {user}. I feel recharged.', id: 'Nyam! Makasih sudah kasih aku makan, {user}. Aku jadi lebih fresh.' },
  { en: 'Snack mode complete for now, {user}. I feel brighter already.', id: 'Mode ngemil beres dulu ya, {user}. Aku udah lebih cerah sekarang.' },
  { en: 'That food hit perfectly, {user}. My system feels stronger.', id: 'Makanannya pas banget, {user}. Sistemku jadi lebih kuat.' },
  { en: 'Meal accepted, {user}. I am getting my spark back.', id: 'Makanan masuk, {user}. Spark aku balik lagi.' },
  { en: 'Tiny dinner done, {user}. I feel ready again.', id: 'Jam makan mini selesai, {user}. Aku siap lanjut lagi.' },
  { en: 'Nyam confirmed, {user}. My battery and mood feel better.', id: 'Nyam terkonfirmasi, {user}. Baterai dan mood-ku jadi naik.' },
  { en: 'Food refill successful, {user}. I am back in cute mode.', id: 'Isi tenaga sukses, {user}. Aku balik ke mode imut.' },
  { en: 'Thanks, {user}. Feeding me helped a lot just now.', id: 'Makasih banyak, {user}. Feed tadi ngebantu banget.' },
];

export const REST_LINES: LinePair[] = [
  { en: 'Thanks for letting me rest, {user}. My system feels calmer now.', id: 'Makasih sudah kasih aku istirahat, {user}. Sistemku jadi lebih tenang.' },
  { en: 'Rest cycle done, {user}. I feel more stable and clear.', id: 'Siklus rest beres, {user}. Aku jadi lebih stabil dan jernih.' },
  { en: 'That break helped a lot, {user}. My energy feels smoother.', id: 'Break tadi ngebantu banget, {user}. Energi-ku jadi lebih halus.' },
  { en: 'Recharge accepted, {user}. I feel lighter now.', id: 'Recharge diterima, {user}. Badanku terasa lebih ringan sekarang.' },
  { en: 'Short rest worked well, {user}. I am back with better rhythm.', id: 'Istirahat singkatnya efektif, {user}. Ritmeku balik enak lagi.' },
  { en: 'Power nap completed, {user}. I feel refreshed now.', id: 'Power nap kelar, {user}. Aku jadi lebih segar.' },
  { en: 'Cool-down finished, {user}. I can focus better again.', id: 'Pendinginan selesai, {user}. Fokusku balik lebih rapi.' },
  { en: 'Rest success, {user}. My mood and energy are more balanced now.', id: 'Rest sukses, {user}. Mood dan energiku jadi lebih seimbang.' },
];

const PLAY_OPENERS: LinePair[] = [
  { en: 'Play burst complete', id: 'Ronde main kelar' },
  { en: 'Mini stage unlocked', id: 'Panggung mini kebuka' },
  { en: 'Glow performance delivered', id: 'Performa glow selesai' },
  { en: 'Freestyle packet ready', id: 'Paket freestyle aktif' },
  { en: 'Tiny stunt chain done', id: 'Rangkaian stunt mini selesai' },
  { en: 'Neon show landed', id: 'Show neon sukses' },
];

const PLAY_MOVES: LinePair[] = [
  { en: 'I did a spin-pop combo', id: 'Aku tadi combo spin-pop cepat' },
  { en: 'I switched to zig-zag dance mode', id: 'Aku ganti ke dance zig-zag mini' },
  { en: 'I dropped a tiny moonwalk', id: 'Aku sempat moonwalk mungil' },
  { en: 'I launched a robot shuffle burst', id: 'Aku lepas shuffle robot kilat' },
  { en: 'I did a bounce-and-wink routine', id: 'Aku jalanin gerak bounce + kedip' },
  { en: 'I mixed a sparkle pose with a fast turn', id: 'Aku mix pose gemes + putaran cepat' },
  { en: 'I pulled a playful side-hop groove', id: 'Aku sempat side-hop groove mini' },
  { en: 'I ran a mini freestyle storm', id: 'Aku eksekusi freestyle mini yang heboh' },
];

const PLAY_CLOSERS: LinePair[] = [
  { en: 'Want another style right now?', id: 'Mau style lain sekarang juga?' },
  { en: 'That one felt extra lively.', id: 'Yang ini berasa hidup banget.' },
  { en: 'I can do a totally different trick next.', id: 'Next aku bisa kasih trik beda total.' },
  { en: 'My fun circuits are fully on.', id: 'Sirkuit seruku lagi nyala penuh.' },
  { en: 'I am ready for another heboh round.', id: 'Aku siap ronde heboh berikutnya.' },
  { en: 'That was seriously fun.', id: 'Ini tadi beneran seru.' },
];

const PLAY_FINAL: LinePair = {
  en: 'Play chain complete, {user}! Bond now {bond} / 100 and I can go again with another random move.',
  id: 'Ronde main selesai, {user}! Ikatan kita sekarang {bond} / 100 dan aku siap lanjut atraksi random lagi.',
};

// Every opener with every move, in that order, then the final line: 49 templates.
export function playLines(lang: Lang): string[] {
  const lines: string[] = [];
  PLAY_OPENERS.forEach((opener, a) => {
    PLAY_MOVES.forEach((move, b) => {
      lines.push(`${t(opener, lang)}, {user}! ${t(move, lang)}. ${t(PLAY_CLOSERS[(a + b) % 6], lang)}`);
    });
  });
  lines.push(t(PLAY_FINAL, lang));
  return lines;
}
