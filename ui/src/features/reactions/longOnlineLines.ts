// Screen-time reminders; {name} is the user here, {companion} the pet.
import type { Bilingual } from './lines';

export const LONG_ONLINE_LINES: Bilingual<readonly string[]> = {
  id: [
    'Hei {name}, kamu sudah online sekitar {hours} jam. Yuk micro-break 2 menit: minum air, gerak bahu, lalu lanjut bareng aku.',
    'Reminder sayang, {name}: layar sudah lama aktif ({hours} jam). Coba istirahat mata 20 detik dulu ya.',
    '{name}, kamu fokus banget sampai {hours} jam online. Pause sebentar 2 menit biar ritme tetap stabil.',
    'Aku cekin pelan ya, {name}. Sudah {hours} jam online. Mau aku tungguin kamu ambil break singkat dulu?',
    '{name}, sudah {hours} jam online nonstop. Yuk stretch kecil sekarang, habis itu kita gas lagi.',
    'Ping kecil dari {companion}: kamu sudah online {hours} jam. Time for tiny break sebelum lanjut.',
  ],
  en: [
    'Hey {name}, you have been online for about {hours} hour(s). Let us do a 2-minute micro-break, then continue together.',
    'Gentle reminder, {name}: your screen has been active for {hours} hour(s). Please do a 20-second eye break.',
    '{name}, your focus streak is strong: {hours} hour(s) online. Pause for 2 minutes so your rhythm stays stable.',
    'Soft check-in from me, {name}. You have been online for {hours} hour(s). Want a short reset break first?',
    '{name}, {hours} hour(s) online already. Quick stretch now, then we can keep going.',
    'Tiny ping from {companion}: {hours} hour(s) online. Break first, then back to flow.',
  ],
};
