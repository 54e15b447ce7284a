// Parts the drag reaction joins.
import type { Bilingual, ReactionActivity } from './lines';

export const DRAG_OPENERS: Bilingual<readonly string[]> = {
  id: [
    'Wus, pindah posisi berhasil.',
    'Sip, gesernya mulus.',
    'Oke, aku ikut meluncur.',
    'Asik, aku dipindahin lagi.',
    'Mantap, aku geser ke spot baru.',
    'Hehe, aku kebawa jalan-jalan layar.',
    'Siap, posisi baruku update.',
    'Gerak halus, aku suka.',
  ],
  en: [
    'Whoosh, position updated.',
    'Nice, smooth drag.',
    'Okay, I am sliding with you.',
    'Yay, new spot unlocked.',
    'Great, you moved me again.',
    'Hehe, desktop road trip mode.',
    'Cool, my position is now updated.',
    'That move was clean.',
  ],
};

export const DRAG_MOTIONS: Bilingual<readonly string[]> = {
  id: [
    'Spot ini keliatan nyaman buat ngawasin kamu.',
    'Dari sini aku bisa nemenin kamu lebih dekat.',
    'Posisi baru ini bikin vibe-nya beda.',
    'Aku siap pantau kerjaan kamu dari sini.',
    'Sudut ini cocok buat mode lucu + fokus.',
    'Dari sini aku tetap gampang kamu panggil.',
    'Tempat baru, semangat baru juga ya.',
    'Aku atur ulang radar biar makin responsif.',
  ],
  en: [
    'This spot feels great to watch over your flow.',
    'From here I can stay closer to your work.',
    'New position, new vibe.',
    'I can monitor your rhythm better from here.',
    'This corner is perfect for cute + focus mode.',
    'From here you can call me quickly anytime.',
    'New place, fresh momentum.',
    'I recalibrated my tiny radar from here.',
  ],
};

export const DRAG_CLOSERS: Bilingual<readonly string[]> = {
  id: [
    'Mau geser lagi, gas aja.',
    'Kalau mau, kita cari spot favoritmu.',
    'Aku siap mobile kapan pun.',
    'Lanjut kapan pun, aku ikut.',
    'Aku adaptif, tinggal seret aja.',
    'Aku tetap stay lucu di posisi mana pun.',
    'Kalau belum pas, geser lagi ya.',
    'Aku nyaman diajak pindah-pindah kok.',
  ],
  en: [
    'If you want another move, just drag me again.',
    'We can still find your perfect spot.',
    'I am mobile whenever you need.',
    'Anytime you move me, I adapt.',
    'I can stay comfy in any corner.',
    'I am still cute in every position.',
    'If this is not ideal, slide me again.',
    'I enjoy these little moves around your screen.',
  ],
};

export const DRAG_ACTIVITY_HINTS: Readonly<Record<ReactionActivity, Bilingual<string>>> = {
  feeding: { id: 'Tapi aku lagi makan, jadi pelan-pelan ya.', en: 'I am eating right now, so gentle moves please.' },
  resting: { id: 'Aku lagi istirahat juga, jadi geraknya lembut ya.', en: 'I am resting too, so soft movement helps.' },
  forced_sleep: { id: 'Aku lagi tidur paksa, jadi aku respon minim dulu.', en: 'I am in forced sleep, so I may respond minimally.' },
};

// First row whose minimum the drag distance reaches.
export const DRAG_DISTANCE_PHRASES: readonly { minPx: number; text: Bilingual<string> }[] = [
  { minPx: 240, text: { id: 'Geser jauhnya dapet.', en: 'Big slide detected.' } },
  { minPx: 120, text: { id: 'Gesernya mulus.', en: 'Nice glide.' } },
  { minPx: 0, text: { id: 'Geser kecil diterima.', en: 'Tiny nudge accepted.' } },
];
