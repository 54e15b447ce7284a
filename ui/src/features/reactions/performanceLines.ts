// Performance start and finish lines, and the parts of a play line.
import type { Bilingual, PerformanceKind } from './lines';

export const PERFORMANCE_START_LINES: Readonly<Record<PerformanceKind, Bilingual<readonly string[]>>> = {
  dance: {
    id: [
      '{name} mulai dance mode. Beat lucu aktif.',
      '{name} siap joget sekarang. Neon vibe menyala.',
      '{name} langsung masuk mode menari. Yuk nikmati show-nya.',
      '{name} lagi dance seru. Tempo naik pelan-pelan.',
    ],
    en: [
      '{name} started dance mode. Cute beat is on.',
      '{name} is dancing now. Neon vibe online.',
      '{name} jumped into dance mode. Enjoy the show.',
      '{name} is in full dance flow now.',
    ],
  },
  sing: {
    id: [
      '{name} mulai nyanyi sekarang. Nada imut aktif.',
      '{name} siap bernyanyi buat kamu. Mini konser dimulai.',
      '{name} masuk mode lagu. Vibe hangat dinyalakan.',
      '{name} mulai nyanyi pelan dulu, nanti makin rame.',
    ],
    en: [
      '{name} started singing now. Tiny melody on.',
      '{name} is ready to sing for you. Mini concert starts.',
      '{name} entered song mode. Warm vibe enabled.',
      '{name} started with a soft tune. It will build up.',
    ],
  },
  sing_dance: {
    id: [
      '{name} mulai show nyanyi + dance. Full hiburan aktif.',
      '{name} siap tampil sing-and-dance sekarang.',
      '{name} buka mini showtime: nyanyi sambil dance.',
      '{name} langsung gas performa gabungan: lagu + gerak.',
    ],
    en: [
      '{name} started a sing-and-dance show.',
      '{name} is performing singing + dancing now.',
      '{name} kicked off mini showtime: song plus dance.',
      '{name} launched combo performance mode.',
    ],
  },
  spin: {
    id: [
      '{name} mulai spin atraksi sekarang.',
      '{name} siap muter heboh. Spin mode aktif.',
      '{name} masuk mode putar cepat. Pegangan ya.',
      '{name} mulai aksi spin lucu sekarang.',
    ],
    en: [
      '{name} started the spin stunt now.',
      '{name} entered spin mode. Hold tight.',
      '{name} is doing a fast spin routine now.',
      '{name} kicked off a cute spin performance.',
    ],
  },
  trick_show: {
    id: [
      '{name} masuk showtime atraksi heboh.',
      '{name} siap perform trik seru sekarang.',
      '{name} nyalakan mode stunt lucu dan energik.',
      '{name} mulai atraksi freestyle. Neon hype on.',
    ],
    en: [
      '{name} started a hype trick show.',
      '{name} is now in stunt performance mode.',
      '{name} switched to freestyle trick routine.',
      '{name} launched showtime attraction mode.',
    ],
  },
};

export const PERFORMANCE_FINISH_LINES: Readonly<Record<PerformanceKind, Bilingual<readonly string[]>>> = {
  dance: {
    id: [
      '{name} selesai dance. Mau beat lain?',
      '{name} beres jogetnya. Lanjut ronde dua?',
      '{name} selesai menari. Mau versi lebih cepat?',
      '{name} dance selesai. Mau aku ulang dengan gaya lain?',
    ],
    en: [
      '{name} finished dancing. Want another beat?',
      '{name} wrapped the dance. Round two?',
      '{name} dance routine completed. Faster version next?',
      '{name} dance done. Want a different style?',
    ],
  },
  sing: {
    id: [
      '{name} selesai nyanyi. Mau encore?',
      '{name} sudah selesai lagu pertama. Mau lanjut?',
      '{name} selesai bernyanyi. Mau vibe lain?',
      '{name} nyanyiannya beres. Mau aku nyanyi lagi?',
    ],
    en: [
      '{name} finished singing. Want an encore?',
      '{name} finished the first song. Continue?',
      '{name} singing done. Want another vibe?',
      '{name} song complete. Should I sing again?',
    ],
  },
  sing_dance: {
    id: [
      '{name} selesai show sing + dance. Mau satu lagi?',
      '{name} rampung performa gabungan. Encore?',
      '{name} selesai mini konser + dance. Lanjut?',
      '{name} show nyanyi-dance selesai. Mau versi heboh?',
    ],
    en: [
      '{name} finished the sing-and-dance show. One more?',
      '{name} combo performance complete. Encore?',
      '{name} mini concert plus dance is done. Continue?',
      '{name} sing-and-dance routine complete. Bigger round?',
    ],
  },
  spin: {
    id: [
      '{name} selesai spin atraksi. Mau putaran lagi?',
      '{name} selesai muter. Tambah putaran kedua?',
      '{name} aksi spin beres. Mau level lebih cepat?',
      '{name} putaran selesai. Mau aku ulang lebih heboh?',
    ],
    en: [
      '{name} finished the spin stunt. Another round?',
      '{name} spin routine complete. More spins?',
      '{name} spin action done. Faster mode next?',
      '{name} spin show ended. Want a wilder version?',
    ],
  },
  trick_show: {
    id: [
      '{name} selesai atraksi heboh. Mau show berikutnya?',
      '{name} stunt show selesai. Mau level lanjut?',
      '{name} perform trik beres. Mau aku lanjut freestyle lagi?',
      '{name} showtime selesai. Mau aku buka ronde baru?',
    ],
    en: [
      '{name} finished the trick show. Want another one?',
      '{name} stunt routine complete. Next level?',
      '{name} freestyle trick show done. Continue?',
      '{name} showtime ended. Start a new round?',
    ],
  },
};

export const PLAY_LINES: Readonly<Record<PerformanceKind, Bilingual<readonly string[]>>> = {
  dance: {
    id: [
      'Aku lempar shuffle neon + bounce gemes.',
      'Aku goyang zig-zag sambil kedip sinkron beat.',
      'Aku jalanin combo side-hop dan spin tipis.',
      'Aku kasih groove kecil tapi energinya meledak.',
      'Aku nambahin gerak snap kiri-kanan yang lincah.',
    ],
    en: [
      'I dropped a neon shuffle plus cute bounce combo.',
      'I ran a zig-zag groove with synced blink rhythm.',
      'I mixed side-hop with a tiny spin transition.',
      'I pushed a small groove with big playful energy.',
      'I added quick left-right snap moves for extra hype.',
    ],
  },
  sing: {
    id: [
      'Aku nyanyi nada naik-turun biar kamu ikut senyum.',
      'Aku humming dulu lalu masuk chorus mini yang catchy.',
      'Aku kasih verse imut terus hook pendek yang nempel.',
      'Aku bikin mini-refrain yang playful dan hangat.',
      'Aku tarik nada lembut dulu, lalu drop lucu di akhir.',
    ],
    en: [
      'I sang a tiny rising melody to lift your mood.',
      'I started with a hum, then dropped a catchy mini chorus.',
      'I ran a cute verse and a sticky little hook.',
      'I delivered a playful refrain with warm tone.',
      'I started soft, then ended with a bright mini drop.',
    ],
  },
  sing_dance: {
    id: [
      'Aku nyanyi sambil gerak kombo, full mode hiburan.',
      'Aku combine chorus mini + dance break cepat.',
      'Aku kasih paket mini konser sekaligus joget heboh.',
      'Aku sinkronin beat vokal dan gerak neon sekaligus.',
      'Aku buka combo performa biar terasa seperti show beneran.',
    ],
    en: [
      'I sang while dancing in full combo mode.',
      'I blended mini chorus with a fast dance break.',
      'I delivered a tiny concert plus playful dance.',
      'I synced vocal rhythm and neon movement at once.',
      'I launched a full combo performance like a real mini show.',
    ],
  },
  spin: {
    id: [
      'Aku muter cepat lalu berhenti di pose lucu.',
      'Aku spin dua putaran lalu kasih wink penutup.',
      'Aku bikin spiral mini terus landing halus.',
      'Aku lempar spin burst dan balik stabil lagi.',
      'Aku pakai putaran kilat + jeda dramatis di akhir.',
    ],
    en: [
      'I did a fast spin and landed in a cute pose.',
      'I spun twice, then closed with a playful wink.',
      'I ran a tiny spiral and soft landing.',
      'I dropped a spin burst and stabilized smoothly.',
      'I used a fast spin with a dramatic tiny pause.',
    ],
  },
  trick_show: {
    id: [
      'Aku buka stunt mini berlapis: glide, snap, lalu pose.',
      'Aku kasih atraksi freestyle bertahap biar makin heboh.',
      'Aku jalankan show mode dengan trik acak beruntun.',
      'Aku bikin paket showtime neon yang super ramai.',
      'Aku lempar combo stunt lucu biar kamu nggak bosen.',
    ],
    en: [
      'I launched a layered stunt: glide, snap, then pose.',
      'I executed a multi-step freestyle trick burst.',
      'I ran random show mode with chained mini stunts.',
      'I dropped a full neon showtime packet.',
      'I delivered a playful stunt combo to keep things fresh.',
    ],
  },
};

export const PLAY_CLOSERS: Bilingual<readonly string[]> = {
  id: [
    'Mau ronde lebih liar lagi sekarang?',
    'Kalau kamu bilang gas, aku lanjut fase berikutnya.',
    'Aku masih punya variasi lain yang belum aku keluarin.',
    'Siap lanjut lagi, aku lagi on-fire banget.',
    'Kalau mau, aku ganti style total di ronde selanjutnya.',
  ],
  en: [
    'Want a wilder round right now?',
    'Say go and I will launch the next phase.',
    'I still have more styles I have not shown yet.',
    'I am fully on-fire for another round.',
    'I can switch to a totally different style next.',
  ],
};
