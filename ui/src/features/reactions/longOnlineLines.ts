// Screen-time reminders; {user} is the user, {companion} the pet.
import type { Bilingual } from './lines';

export const LONG_ONLINE_LINES: Bilingual<readonly string[]> = {
  id: [
    'Hei {user}, kamu sudah online sekitar {hours} jam. Yuk micro-break 2 menit: minum air, gerak bahu, lalu lanjut bareng aku.',
    'Reminder sayang, {user}: layar sudah lama aktif ({hours} jam). Coba istirahat mata 20 detik dulu ya.',
    '{user}, kamu fokus banget sampai {hours} jam online. Pause sebentar 2 menit biar ritme tetap stabil.',
    'Aku cekin pelan ya, {user}. Sudah {hours} jam online. Mau aku tungguin kamu ambil break singkat dulu?',
    '{user}, sudah {hours} jam online nonstop. Yuk stretch kecil sekarang, habis itu kita gas lagi.',
    'Ping kecil dari {companion}: kamu sudah online {hours} jam. Time for tiny break sebelum lanjut.',
  ],
  en: [
    'Hey {user}, you have been online for about {hours} hour(s). Let us do a 2-minute micro-break, then continue together.',
    'Gentle reminder, {user}: your screen has been active for {hours} hour(s). Please do a 20-second eye break.',
    '{user}, your focus streak is strong: {hours} hour(s) online. Pause for 2 minutes so your rhythm stays stable.',
    'Soft check-in from me, {user}. You have been online for {hours} hour(s). Want a short reset break first?',
    '{user}, {hours} hour(s) online already. Quick stretch now, then we can keep going.',
    'Tiny ping from {companion}: {hours} hour(s) online. Break first, then back to flow.',
  ],
};
