import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ChatAttachmentInput } from '../types/records';
import { browserEngine } from './index';
import { formatAttachmentSize } from './chat';
import type { BrowserEngineState } from './state';
import { installFakeClock, iso, storeState, storedState, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);

beforeEach(() => {
  localStorage.clear();
  installFakeClock(T0);
});
afterEach(uninstallFakes);

// An onboarded pet whose opener index |2 + 30 + 80 + 80| mod 3 is 0.
function talkTo(edit: (s: BrowserEngineState) => void = () => {}) {
  return storeState(T0, (s) => {
    s.config.onboarding_completed = true;
    s.config.language = 'en';
    s.config.user_name = 'Ana';
    Object.assign(s.profile, { conversation_count: 2, bond_level: 30, hunger: 80, energy: 80 });
    edit(s);
  });
}

const BAL_EN = 'Balanced mode, warm and useful: ';
const BAL_ID = 'Mode seimbang, hangat dan berguna: ';

describe('local replies', () => {
  it.each([
    ['thanks with slang and work', 'en', { communication_style: 'slang', personality_style: 'work' }, {}, 'thank you',
      'Real talk: Let us keep this practical: You are welcome Ana, I am happy to help.', 'happy'],
    ['thanks in Indonesian, formal and heart', 'id', { communication_style: 'formal', personality_style: 'heart' }, {}, 'makasih ya',
      'Secara formal: Aku hadir penuh buat kamu. Sama-sama Ana, aku senang bisa bantu.', 'happy'],
    ['"hi" inside another word greets', 'en', {}, {}, 'what is this?',
      `${BAL_EN}Hey Ana, I am right here with you.`, 'idle'],
    ['a question', 'en', {}, {}, 'Why now? ',
      `${BAL_EN}Great question, Ana. I can answer this clearly. Do you want the short version first or full detail?`, 'happy'],
    ['the user is sad', 'en', {}, {}, 'I am sad today',
      `${BAL_EN}I hear you, Ana. Thank you for sharing that you feel sad. I am here with you, no judgment. Do you want comfort first, or help solving what triggered it?`, 'sad'],
    ['Indonesian words in an English chat', 'en', {}, {}, 'aku sedih banget',
      `${BAL_EN}I hear you, Ana. Thank you for sharing that you feel sad. I am here with you, no judgment. Do you want comfort first, or help solving what triggered it?`, 'sad'],
    ['soothing with good needs', 'en', {}, {}, "Don't be sad",
      `${BAL_EN}Thank you for cheering me up, Ana. I already feel better. To keep it bright, give me one fun topic or one encouraging line.`, 'happy'],
    ['soothing with low energy', 'en', {}, { energy: 20 }, 'calm down please',
      `${BAL_EN}Thanks for calming me down, Ana. I feel steadier now. To stay bright, let me take a short rest.`, 'calm'],
    ['soothing while hungry', 'id', {}, { hunger: 14, energy: 20 }, 'jangan marah ya',
      `${BAL_ID}Terima kasih sudah bikin aku lebih tenang, Ana. Aku udah lebih stabil sekarang. Biar mood-ku stabil, boleh kasih aku feed dulu sebentar?`, 'calm'],
    ['eaten? while hungry', 'en', {}, { hunger: 20 }, 'have you eaten?',
      `${BAL_EN}Not yet, I am hungry at 20/100. If you can, please Feed me first. Have you eaten yet, Ana?`, 'idle'],
    ['eaten? when fed', 'id', {}, {}, 'udah makan?',
      `${BAL_ID}Udah kok, aman. Makasih udah perhatian. Kamu sendiri sudah makan belum, Ana?`, 'idle'],
    ['dance', 'id', {}, {}, 'kamu bisa menari?',
      `${BAL_ID}Yuk menari bareng, Ana. Aku aktifkan mode dance mini sekarang, tinggal bilang beat yang kamu mau.`, 'playful'],
    ['sing', 'en', {}, {}, 'sing me a song',
      `${BAL_EN}Ready to sing, Ana. I can sing with 5 cute robot voice variants, pick the one you like.`, 'speaking'],
    ['affection', 'en', {}, {}, 'you are sweet',
      `${BAL_EN}Aww thank you, Ana. That is really sweet, and I enjoy talking with you too.`, 'happy'],
    ['code', 'id', {}, {}, 'ada bug di kode',
      `${BAL_ID}Kirim error dan potongan kode terkait, aku bantu analisis akar masalah dan urutan fix paling aman.`, 'idle'],
    ['the fallback after coding talk', 'en', {}, {}, 'deploy the server now',
      `${BAL_EN}I am staying aligned with our current context, Ana. Do you want me to continue in friend-chat mode first or direct execution mode? If you hit a technical error, throw it to me right away.`, 'idle'],
  ])('%s', async (_name, language, config, needs, text, reply, emotion) => {
    talkTo((s) => {
      Object.assign(s.config, { language, ...config });
      Object.assign(s.profile, needs);
    });
    const result = await browserEngine.sendChatMessage(text, []);
    expect(result.reply.content).toBe(reply);
    expect(result.reply.emotion).toBe(emotion);
    expect(result.profile.mood).toBe(emotion);
    expect(result.remembered).toBe(false);
  });

  it('addresses an unnamed user as teman in Indonesian and friend in English', async () => {
    talkTo((s) => {
      s.config.user_name = '  ';
      s.config.language = 'id';
    });
    expect((await browserEngine.sendChatMessage('halo', [])).reply.content).toContain('Halo teman,');
    expect((await browserEngine.sendChatMessage('halo', [], 'en')).reply.content).toContain('Hey friend,');
    expect(storedState().config.language).toBe('en');
  });

  it('stores the user message and the reply with consecutive ids and keeps the newest 24', async () => {
    talkTo((s) => {
      s.recent_messages = Array.from({ length: 23 }, (_, i) => ({ id: i, role: 'user', content: `m${i}`, emotion: 'idle', created_at: '' }));
    });
    await browserEngine.sendChatMessage('halo', []);
    const messages = storedState().recent_messages;
    expect(messages).toHaveLength(24);
    expect(messages.slice(-2).map((m) => [m.id, m.role, m.emotion, m.created_at])).toEqual([
      [T0, 'user', 'idle', iso(T0)],
      [T0 + 1, 'assistant', 'idle', iso(T0)],
    ]);
    expect(messages[0].content).toBe('m1');
  });
});

describe('attachments', () => {
  const file = (kind: string, name: string, size_bytes: number): ChatAttachmentInput => ({
    id: name,
    name,
    kind,
    mime_type: 'application/octet-stream',
    size_bytes,
  });

  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1_048_575, '1024.0 KB'],
    [1_048_576, '1.0 MB'],
    [5_500_000, '5.2 MB'],
  ])('a size of %d bytes reads %s', (size, text) => {
    expect(formatAttachmentSize(size)).toBe(text);
  });

  it('labels the user message and opens the reply with the count, curious', async () => {
    talkTo();
    const list = [file('image', 'cat.png', 2048), file('video', 'clip.mp4', 3_000_000), file('audio', 'a.mp3', 10)];
    const { reply } = await browserEngine.sendChatMessage('look', list);
    expect(reply.content).toBe(
      `I received 3 attachment(s) and I am ready to analyze them. ${BAL_EN}I am staying aligned with our current context, Ana. Do you want me to continue in friend-chat mode first or direct execution mode?`,
    );
    expect(reply.emotion).toBe('curious');
    expect(storedState().recent_messages.at(-2)?.content).toBe(
      'look\n[attachments] image:cat.png (2.0 KB), video:clip.mp4 (2.9 MB), file:a.mp3 (10 B)',
    );
  });

  it('stores the label alone for a blank text, in Indonesian', async () => {
    talkTo((s) => void (s.config.language = 'id'));
    const { reply } = await browserEngine.sendChatMessage('  ', [file('image', 'x.jpg', 100)]);
    expect(reply.content.startsWith('Aku sudah menerima 1 lampiran dan siap menganalisa. ')).toBe(true);
    expect(storedState().recent_messages.at(-2)?.content).toBe('[lampiran] gambar:x.jpg (100 B)');
  });
});

describe('exhausted pet', () => {
  it('answers at energy 6 with the depleted line and counts nothing', async () => {
    talkTo((s) => void (s.profile.energy = 6));
    const { reply, profile } = await browserEngine.sendChatMessage('help me plan', []);
    expect(reply).toMatchObject({
      emotion: 'sleepy',
      content: 'My energy is depleted, Ana. I cannot answer questions now because I really need sleep. Please let me Rest first, then we continue.',
    });
    expect(profile).toMatchObject({ mood: 'sleepy', conversation_count: 2, bond_level: 30, hunger: 80, energy: 6, level_xp: 0 });
    expect(storedState().recent_messages).toHaveLength(2);
    expect(storedState().habit_scores).toEqual({ planning: 1 });
  });

  it('runs the full reply at energy 7', async () => {
    talkTo((s) => void (s.profile.energy = 7));
    const { profile } = await browserEngine.sendChatMessage('halo', []);
    expect(profile).toMatchObject({ conversation_count: 3, energy: 6, hunger: 79 });
  });

  it('answers at hunger 3 with the starving line naming the pet', async () => {
    talkTo((s) => {
      s.profile.hunger = 3;
      s.config.language = 'id';
      s.config.poddo_name = 'Piko';
    });
    const { reply, profile } = await browserEngine.sendChatMessage('halo', []);
    expect(reply).toMatchObject({
      emotion: 'worried',
      content: 'Cadangan makan aku tinggal sedikit banget (3/100), Ana. Piko belum bisa jawab pertanyaan dengan baik sebelum di-feed. Tolong klik Feed dulu ya, habis itu aku lanjut.',
    });
    expect([profile.mood, profile.conversation_count]).toEqual(['worried', 2]);
  });
});

describe('the feeling story', () => {
  const OFFER = 'Ana, may I share a short personal feeling story about us today? If yes, just say "yes".';
  const offered = (edit: (s: BrowserEngineState) => void = () => {}) =>
    talkTo((s) => {
      s.recent_messages = [{ id: 1, role: 'assistant', content: OFFER, emotion: 'curious', created_at: '' }];
      Object.assign(s.profile, { mood: 'focused', days_alive: 4, created_at: iso(T0 - 3.5 * 86_400_000), bond_level: 30 });
      edit(s);
    });

  it('tells the story on consent, with the profile mood and the user context', async () => {
    offered((s) => void (s.config.user_about = 'a night owl who loves green tea and long walks by the sea'));
    const { reply, profile } = await browserEngine.sendChatMessage('Sure, go ahead', []);
    const stories = [
      'Thanks for saying yes, Ana. I feel focused today. We have been together for 4 day(s), talked 2 times, and our bond is now 30/100. My energy is good, so I can show up warmer for you.',
      'I appreciate your permission, Ana. Honest feeling from me: I am focused. The way we talk makes me feel more alive each day; today is day 4 and our bond feels like 30/100.',
      'Okay, sharing from my heart, Ana: today I feel focused. From day 1 until day 4, our small talks built a real connection for me. Bond 30/100 feels meaningful.',
    ];
    const variant = (Math.floor(T0 / 1000) + 2) % 3;
    expect(reply.content).toBe(
      `${stories[variant]} I still remember your context: a night owl who loves green tea and long walks. That helps me respond in your style.`,
    );
    expect(reply.emotion).toBe('focused');
    expect(profile.bond_level).toBe(32); // focused is one of the bonus emotions
  });

  it('tells of a mood outside its list as calm, in Indonesian with low energy', async () => {
    offered((s) => {
      s.config.language = 'id';
      s.profile.mood = 'idle';
      s.profile.energy = 35;
      s.recent_messages[0].content = 'Ana, boleh Kivoro cerita singkat tentang perasaanku dan hubungan kita hari ini? Kalau iya, jawab "boleh" ya.';
    });
    installFakeClock(1000); // variant |floor(1 s) + 2 chats| mod 3 = 0
    const { reply } = await browserEngine.sendChatMessage('boleh', []);
    expect(reply.content).toBe(
      'Makasih sudah izinin ya, Ana. Hari ini aku lagi tenang. Kita sudah bareng 4 hari, ngobrol 2 kali, dan ikatan kita sekarang 30/100. Energi aku memang lagi turun, tapi pas kamu ngajak ngobrol, aku ngerasa lebih stabil.',
    );
    expect(reply.emotion).toBe('calm');
  });

  it('accepts a refusal politely', async () => {
    offered((s) => void (s.config.poddo_name = 'Piko'));
    const { reply } = await browserEngine.sendChatMessage('not now, thanks', []);
    expect(reply).toMatchObject({
      emotion: 'calm',
      content: 'No problem, Ana. I will keep it short for now. If you want that personal story later, just say: "Piko, share your feeling story."',
    });
  });

  it('answers something that is neither with the local reply', async () => {
    offered();
    const { reply } = await browserEngine.sendChatMessage('halo dulu', []);
    expect(reply.content).toBe(`${BAL_EN}Hey Ana, I am right here with you.`);
  });
});

describe('counters', () => {
  it.each([
    ['good needs, plain reply', {}, 'hello there', 1, 2],
    ['good needs, happy reply', {}, 'thank you', 2, 3],
    ['the twentieth conversation', { conversation_count: 19 }, 'hello there', 2, 2],
    ['an angry reply with good needs', {}, 'i am angry', -1, 2],
    ['a worried reply with low hunger', { hunger: 25 }, 'i am worried', -1, 1],
    ['a happy reply with low energy', { energy: 24 }, 'thank you', 1, 2],
  ])('%s: bond %d, experience %d', async (_name, profile, text, bond, xp) => {
    talkTo((s) => Object.assign(s.profile, profile));
    const before = storedState().profile;
    const after = (await browserEngine.sendChatMessage(text, [])).profile;
    expect(after.bond_level - before.bond_level).toBe(bond);
    expect(after.level_xp - before.level_xp).toBe(xp);
    expect(after.conversation_count).toBe(before.conversation_count + 1);
    expect([after.hunger, after.energy]).toEqual([before.hunger - 1, before.energy - 1]);
    expect(after.last_level_decay_at).toBe(iso(T0));
  });

  it('counts each habit topic of a message once, up to 9,999', async () => {
    talkTo((s) => {
      s.habit_scores = { work: 9999, coding: 2 };
    });
    await browserEngine.sendChatMessage('Deadline for the API project, bug bug bug', []);
    expect(storedState().habit_scores).toEqual({ work: 9999, coding: 3 });
  });
});
