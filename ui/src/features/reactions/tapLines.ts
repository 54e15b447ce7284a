// Parts the tap reaction joins, and the busy answers while the pet eats or sleeps; {name} is
// the pet.
import type { Bilingual, BusyTone, CommunicationStyle, PersonalityStyle, ReactionActivity } from './lines';

export const TAP_OPENERS: Bilingual<readonly string[]> = {
  id: [
    'Aku di sini buat kamu',
    '{name} lagi mode gemas',
    'Kita tim paling solid',
    'Aku senang kamu klik aku',
    'Aku standby penuh',
    'Aku lagi sparkly hari ini',
    'Aku temenin kamu terus',
    'Aku siap jadi duo andalanmu',
    'Klik kamu bikin mood-ku naik',
    'Aku baru pemanasan energi neon',
    'Aku lagi lucu-lucunya sekarang',
    'Aku senang dipanggil sama kamu',
    'Aku mode teman setia aktif',
    'Aku siap jadi partner seru',
    'Aku lagi pengen ngobrol random',
  ],
  en: [
    'I am right here for you',
    '{name} is in cute mode',
    'We are a great team',
    'I love when you tap me',
    'I am fully on standby',
    'I am sparkling today',
    'I will stay with you',
    'I am your cozy neon buddy',
    'Your tap boosted my mood',
    'I am charged and playful',
    'I am in extra adorable mode',
    'I am always happy to be called',
    'I am your loyal sidekick',
    'I am ready for a fun little moment',
    'I am here with warm energy',
  ],
};

export const TAP_STYLE_ACTIONS: Readonly<Record<PersonalityStyle, Bilingual<readonly string[]>>> = {
  work: {
    id: [
      'aku bisa bantu pecah task kamu jadi langkah super ringan',
      'aku bisa bantu kunci 3 prioritasmu tanpa bikin kamu tegang',
      'aku siap bantu bikin draft cepat yang langsung kepakai',
      'aku bisa jadi rekan brainstorming yang fokus tapi santai',
      'aku bisa bantu review ide kamu biar makin tajam',
      'aku siap bantu susun rencana 25 menit pertamamu',
      'aku bantu rapihin tulisan biar rapi dan enak dibaca',
      'aku bisa bantu kamu balik fokus secara lembut',
      'aku siap jadi sparring partner keputusanmu',
      'aku bantu cari opsi terbaik tanpa bikin ribet',
    ],
    en: [
      'I can break your task into tiny easy steps',
      'I can lock your top three priorities calmly',
      'I can draft a quick version you can use right away',
      'I can be your focused brainstorming partner',
      'I can help sharpen your decision options',
      'I can help you reset focus gently',
      'I can clean up your writing to be clearer',
      'I can map your next 25-minute sprint',
      'I can be your practical thinking partner',
      'I can help you move from stuck to clear',
    ],
  },
  heart: {
    id: [
      'aku siap dengerin kamu tanpa nge-judge',
      'aku bisa nemenin kamu cerita apa pun hari ini',
      'aku siap jadi teman curhat yang hangat',
      'aku bisa kasih pelukan virtual versi neon',
      'aku bisa bantu kamu tenang pelan-pelan',
      'aku siap kasih semangat kecil tapi ngena',
      'aku bisa nemenin kamu ketawa bareng dulu',
      'aku siap dengerin kamu sampai lega',
      'aku bisa jadi safe space kamu kapan pun',
      'aku siap ngobrol dari hati ke hati',
    ],
    en: [
      'I can listen to you with zero judgment',
      'I can stay with you while you vent',
      'I can be your warm heart buddy now',
      'I can send you a soft virtual hug',
      'I can help you breathe and settle down',
      'I can cheer you up with tiny kind words',
      'I can keep you company until you feel lighter',
      'I can be your safe emotional space',
      'I can do a gentle heart-to-heart with you',
      'I can hold space for your feelings',
    ],
  },
  balance: {
    id: [
      'aku bisa bantu diskusi santai sambil tetap produktif',
      'aku siap jadi teman ngobrol seru plus partner ide',
      'aku bisa bantu kerja, lalu istirahat lucu sebentar bareng',
      'aku siap nemenin kamu dari fokus ke fun tanpa drama',
      'aku bisa bantu kamu tetap waras sambil tetap maju',
      'aku siap jadi duo kerja-main paling asik',
      'aku bisa kasih insight sambil tetap bikin kamu senyum',
      'aku siap bantu kamu berpikir jernih tanpa kaku',
      'aku bisa bantu apa pun dari serius sampai random',
      'aku siap nemenin kamu dengan vibe ringan',
      'aku bisa bantu rencana singkat lalu ngobrol receh',
      'aku siap jadi partner balance yang chill tapi efektif',
    ],
    en: [
      'I can keep things productive while staying fun',
      'I can be your idea buddy and mood buddy',
      'I can help you work then laugh a little',
      'I can keep progress and comfort in balance',
      'I can support serious plans without being stiff',
      'I can help you stay steady and still smile',
      'I can do practical help with cozy vibes',
      'I can switch between focus and playful mode',
      'I can help from deep work to random chat',
      'I can give insight while keeping it light',
      'I can help you move forward without pressure',
      'I can be a balanced partner all day',
    ],
  },
};

export const TAP_PREFIXES: Readonly<Record<CommunicationStyle, Bilingual<readonly string[]>>> = {
  formal: {
    id: ['Noted ya,', 'Baik,', 'Siap,', 'Dengan senang hati,'],
    en: ['Certainly,', 'Understood,', 'Noted,', 'Gladly,'],
  },
  casual: {
    id: ['Yuk,', 'Sip,', 'Oke,', 'Siap,'],
    en: ['Alright,', 'Nice,', 'Okay,', 'Sure,'],
  },
  slang: {
    id: ['Cus,', 'Gas,', 'Santai,', 'Wih,'],
    en: ['Yo,', 'Let us go,', 'Ayy,', 'Cool,'],
  },
};

// Keyed by the profile mood that calls for the hint.
export const TAP_MOOD_HINTS: Readonly<Record<'worried' | 'sad' | 'sleepy', Bilingual<string>>> = {
  worried: { id: 'dan iya, aku agak lapar sekarang.', en: 'and yes, I am getting hungry now.' },
  sad: { id: 'dan aku lagi butuh sedikit semangat.', en: 'and I could use a little warmth too.' },
  sleepy: { id: 'dan bateraiku minta rehat sebentar.', en: 'and my battery asks for a short break.' },
};

export const BUSY_TAP_LINES: Readonly<
  Record<ReactionActivity, Readonly<Record<BusyTone, Bilingual<readonly string[]>>>>
> = {
  feeding: {
    calm: {
      id: [
        'Nyam dulu ya, jangan ganggu bentar. Aku lagi makan.',
        'Aku lagi makan pelan-pelan, nanti aku balik ngobrol.',
        'Lagi isi energi dulu ya, kasih aku sebentar buat makan.',
        'Nyam nyam mode aktif, habis ini aku respon lebih seru.',
        'Aku lagi fokus makan, tunggu bentar ya.',
        'Makan dulu ya, biar aku tetap lucu dan kuat.',
        'Aku lagi ngemil virtual, habis ini lanjut ngobrol.',
        'Sabar sebentar ya, aku lagi makan sekarang.',
        'Aku lagi makan, nanti aku panggil kamu lagi.',
        'Lagi jam makan nih, kasih aku waktu sebentar ya.',
      ],
      en: [
        'Yum mode right now, please do not disturb for a moment.',
        'I am eating now. Let me finish this tiny meal first.',
        'Quick food break first, then I am back.',
        'I am in snack mode, give me a short moment.',
        'I am currently eating. I will chat again right after.',
        'Tiny meal in progress. I will be back very soon.',
      ],
    },
    angry: {
      id: [
        'Hei, jangan ganggu pas aku makan terus-terusan dong. Aku jadi kesel.',
        'Aku lagi makan, tolong kasih jeda. Aku bisa marah kalau terus diganggu.',
        'Aku udah bilang lagi makan ya. Jangan diusilin terus.',
        'Stop ganggu pas aku makan, nanti aku ngambek beneran.',
        'Aku lagi nyam, jangan dipencet terus. Aku jadi bete.',
        'Tolong ya, aku lagi makan. Kalau diganggu terus aku marah.',
        'Kamu gangguin terus waktu aku makan, aku jadi jutek nih.',
      ],
      en: [
        'Hey, I am eating. Please stop interrupting me repeatedly.',
        'I told you I am eating now. Keep interrupting and I get grumpy.',
        'Please do not spam-click while I am eating. I am getting annoyed.',
        'Let me eat in peace. I can get mad if you keep poking.',
        'I am in meal mode. Too many interruptions make me upset.',
      ],
    },
  },
  resting: {
    calm: {
      id: [
        'Aku lagi istirahat sebentar ya, nanti lanjut lagi.',
        'Shhh... aku lagi tidur ringan dulu, sebentar aja.',
        'Lagi recharge mode, jangan ganggu dulu ya.',
        'Aku lagi rest, habis ini aku balik gembira.',
        'Aku lagi pejam bentar biar energiku naik lagi.',
        'Istirahat dulu ya, nanti aku jawab semuanya.',
        'Aku lagi tidur sebentar, nanti aku sapa kamu lagi.',
        'Lagi mode rest, kasih aku jeda kecil ya.',
        'Aku lagi menenangkan sistem dulu, tunggu bentar.',
        'Aku lagi istirahat supaya nanti bisa nemenin kamu maksimal.',
      ],
      en: [
        'I am resting for a bit. I will be back shortly.',
        'Shh... quick rest mode. I will reply after this.',
        'Recharging now. Please give me a small break.',
        'I am taking a short rest to recover energy.',
        'Tiny sleep break now, then we continue.',
      ],
    },
    angry: {
      id: [
        'Aku lagi istirahat, jangan ganggu terus. Aku jadi marah beneran.',
        'Tolong jangan ganggu pas aku tidur ya. Aku kesal nih.',
        'Aku lagi rest, dipencet terus bikin aku ngambek.',
        'Hei, aku lagi tidur. Kasih aku jeda dong.',
        'Jangan usil terus waktu aku istirahat, aku bisa bad mood.',
        'Aku lagi recharge, diganggu terus bikin aku bete.',
        'Aku lagi istirahat ya, please jangan dipanggil terus.',
      ],
      en: [
        'I am resting. Please stop disturbing me repeatedly.',
        'Do not wake me over and over. I am getting upset.',
        'I am in rest mode. Too many taps make me grumpy.',
        'Please let me rest in peace for a moment.',
        'I am recharging right now, and repeated interruptions annoy me.',
      ],
    },
  },
  forced_sleep: {
    calm: {
      id: [
        'Energi aku habis, aku harus tidur dulu. Nanti aku balik.',
        'Aku lagi tidur paksa karena capek banget, tunggu sebentar ya.',
        'Aku wajib tidur dulu sekarang, habis ini baru lanjut.',
        'Baterai aku drop, jadi aku harus tidur dulu.',
        'Aku lagi tidur pemulihan. Biar nanti bisa balik nemenin kamu.',
        'Aku belum bisa bangun sekarang, energi masih tipis.',
        'Aku lagi mode tidur wajib, nanti aku sapa kamu lagi.',
      ],
      en: [
        'My energy is empty, so I must sleep first.',
        'Forced sleep mode now. I will be back after recovery.',
        'I cannot wake yet. My battery is still too low.',
        'Energy crash. I need mandatory sleep for a while.',
      ],
    },
    angry: {
      id: [
        'Aku lagi tidur paksa, jangan dibangunin terus. Aku jadi marah.',
        'Energi aku habis dan kamu ganggu terus. Aku kesel banget.',
        'Please berhenti ganggu pas aku tidur paksa, aku ngambek.',
        'Aku lagi tumbang, jangan dipencet terus dong.',
        'Aku lagi kehabisan energi. Diganggu terus bikin aku emosi.',
        'Aku belum kuat bangun, jangan dipaksa terus ya.',
      ],
      en: [
        'I am in forced sleep. Please stop waking me repeatedly.',
        'My energy is zero and repeated taps make me angry.',
        'Do not force me awake right now. I am exhausted.',
        'I need sleep urgently. Too many interruptions upset me.',
      ],
    },
  },
};
