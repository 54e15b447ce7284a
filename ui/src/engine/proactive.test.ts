import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { browserEngine } from './index';
import type { BrowserEngineState } from './state';
import { HOUR_MS, MINUTE_MS, installFakeClock, iso, localTime, storeState, storedState, uninstallFakes } from './testkit';

afterEach(uninstallFakes);
beforeEach(() => localStorage.clear());

// An onboarded pet in good shape whose last remark was long ago, polled at a local time.
function pollAt(hour: number, minute: number, edit: (s: BrowserEngineState) => void = () => {}) {
  const now = localTime(hour, minute);
  installFakeClock(now);
  storeState(now, (s) => {
    s.config.onboarding_completed = true;
    s.config.language = 'en';
    s.config.user_name = 'Ana';
    Object.assign(s.profile, {
      created_at: iso(now - 3 * HOUR_MS),
      conversation_count: 3,
      bond_level: 40,
      hunger: 80,
      energy: 80,
      last_nudge_at: iso(now - 10 * MINUTE_MS),
      active_session_started_at: iso(now - 10 * MINUTE_MS),
      last_wellness_nudge_at: '',
      milestone_data: ['alive_1d', 'celebrated_alive_1d'],
    });
    edit(s);
  });
  return browserEngine.generateProactiveEvent();
}

describe('quiet polls', () => {
  it('gives no event before onboarding is completed', async () => {
    const { event } = await pollAt(7, 0, (s) => {
      s.config.onboarding_completed = false;
    });
    expect(event).toBeNull();
  });

  it('gives no event within two minutes of the last remark, whatever the needs', async () => {
    const { event, profile } = await pollAt(7, 0, (s) => {
      s.profile.hunger = 2;
      s.profile.last_nudge_at = iso(localTime(7, 0) - 119_000);
    });
    expect(event).toBeNull();
    expect(profile.hunger).toBe(2);
  });

  it('gives no event at 17:00 with three conversations and nothing else due', async () => {
    expect((await pollAt(17, 0)).event).toBeNull();
    expect((await pollAt(18, 0, (s) => void (s.profile.conversation_count = 5))).event).toBeNull();
  });
});

describe('the remark catalogue', () => {
  it.each([
    ['hunger 12 comes first', 7, 0, { hunger: 12, energy: 5 }, 'worried', 'Uh oh Ana, I am quite hungry now. Can you feed me for a moment?'],
    ['hunger 25 at an hour divisible by 4', 8, 0, { hunger: 25 }, 'sad', 'Hey Ana, I am getting hungry. Can we do a quick virtual snack break?'],
    ['hunger 25 at another hour falls through', 7, 0, { hunger: 25 }, 'happy', 'Sudden happy burst, Ana! You make my day brighter.'],
    ['energy 12', 7, 0, { energy: 12 }, 'sleepy', 'My energy is very low, Ana. I need a short rest to stabilize.'],
    ['energy 24 at an hour divisible by 3', 9, 0, { energy: 24 }, 'calm', 'I am in calm mode, Ana. Want to continue slowly together?'],
    ['four conversations at 17:00', 17, 0, { conversation_count: 4 }, 'focused', 'Ana, want me to lock our top 3 priorities for the next 45 minutes so your work stays focused?'],
    ['six conversations at 18:00', 18, 0, { conversation_count: 6 }, 'calm', 'Quick check-in, Ana: take a 2-minute micro-break after this task? I will keep your momentum.'],
    ['hour 6', 6, 30, {}, 'angry', 'Okay Ana, I am mildly grumpy right now. A tiny pep talk or one playful joke might fix my mood.'],
    ['hour 11', 11, 0, {}, 'proud', 'Small proud moment, Ana. We are growing into a great team.'],
    ['hour 11 after four conversations offers the story', 11, 0, { conversation_count: 4 }, 'curious', 'Ana, may I share a short personal feeling story about us today? If yes, just say "yes".'],
    ['hour 23', 23, 59, {}, 'proud', 'I am happily on standby, Ana. Just call me anytime.'],
  ])('%s', async (_name, hour, minute, profile, mood, text) => {
    const { event, profile: after } = await pollAt(hour, minute, (s) => Object.assign(s.profile, profile));
    expect(event).toMatchObject({ role: 'assistant', content: text, emotion: mood });
    expect(after.mood).toBe(mood);
    expect(after.last_nudge_at).toBe(iso(localTime(hour, minute)));
    expect(storedState().recent_messages.at(-1)?.content).toBe(text);
  });

  it('offers the story in Indonesian with the pet name', async () => {
    const { event } = await pollAt(11, 0, (s) => {
      s.config.language = 'id';
      s.config.user_name = null;
      s.config.poddo_name = 'Piko';
      s.profile.conversation_count = 4;
    });
    expect(event?.content).toBe(
      'teman, boleh Piko cerita singkat tentang perasaanku dan hubungan kita hari ini? Kalau iya, jawab "boleh" ya.',
    );
  });

  it.each([
    ['work at an hour with remainder 1 of 3', 4, { work: 5, fun: 2 }, 'focused', 'Ana, lately you often discuss work goals.'],
    ['emotion at an hour with remainder 2 of 3', 14, { emotion: 3, work: 1 }, 'calm', 'I notice emotional check-ins help you, Ana.'],
    ['coding at an hour with remainder 1 of 4', 13, { coding: 2, emotion: 1 }, 'curious', 'Ana, I noticed we often discuss coding/debug.'],
    ['fun at an hour with remainder 2 of 4', 10, { fun: 9, creative: 9 }, 'playful', 'Ana, you usually enjoy playful mode.'],
    ['a third topic is not a top topic', 4, { fun: 5, coding: 4, work: 1 }, 'curious', 'What are you up to, Ana?'],
  ])('habit topic: %s', async (_name, hour, scores, mood, start) => {
    const { event } = await pollAt(hour, 0, (s) => {
      s.habit_scores = scores;
    });
    expect(event?.emotion).toBe(mood);
    expect(event?.content.startsWith(start)).toBe(true);
  });
});

describe('wellness and milestones', () => {
  it('reminds after two hours of session, then not again within 75 minutes', async () => {
    const { event, profile } = await pollAt(15, 21, (s) => {
      s.profile.active_session_started_at = iso(localTime(15, 21) - 150 * MINUTE_MS);
    });
    const lines = [
      'You have been active for around 2 hours now, Ana. Let us do a 20-second eye break by looking out the window, then continue.',
      'It is 15:21, Ana. Quick care ping: sip water, roll your shoulders, then blink slowly for a moment.',
      'Gentle reminder, Ana: long screen time means a 2-minute micro-break now can keep your focus stable.',
    ];
    expect(lines).toContain(event?.content);
    expect(['calm', 'focused']).toContain(event?.emotion);
    expect(profile.last_wellness_nudge_at).toBe(iso(localTime(15, 21)));

    const later = await pollAt(15, 31, (s) => {
      s.profile.active_session_started_at = iso(localTime(15, 31) - 160 * MINUTE_MS);
      s.profile.last_wellness_nudge_at = iso(localTime(15, 31) - 74 * MINUTE_MS);
    });
    expect(later.event?.content).toBe('I suddenly feel a little sad, Ana. Stay with me for a minute?');
  });

  it('writes the local time with a full stop in Indonesian', async () => {
    const texts = new Set<string>();
    for (let seed = 0; seed < 12; seed += 1) {
      const now = localTime(9, 5);
      installFakeClock(now, seed);
      storeState(now, (s) => {
        s.config.onboarding_completed = true;
        s.profile.last_nudge_at = '';
        s.profile.active_session_started_at = iso(now - 180 * MINUTE_MS);
      });
      texts.add((await browserEngine.generateProactiveEvent()).event!.content);
    }
    expect(texts).toContain('Sekarang jam 09.05, teman. Quick care: minum air, putar bahu, lalu kedip pelan sebentar ya.');
    expect(texts).toContain(
      'Kamu sudah aktif sekitar 3 jam di laptop, teman. Yuk istirahat mata 20 detik, lihat keluar jendela, lalu lanjut lagi.',
    );
  });

  it('celebrates a reached milestone once and then goes back to the catalogue', async () => {
    const now = localTime(7, 0);
    const { event, profile } = await pollAt(7, 0, (s) => {
      s.profile.created_at = iso(now - 7 * 24 * HOUR_MS);
      s.profile.conversation_count = 9;
      s.profile.bond_level = 64;
    });
    const variant = (Math.floor(now / 1000) + 9) % 3;
    const texts = [
      'Tiny celebration time, Ana. Today marks 7 days together between us. Kivoro feels grateful to keep growing with you. Bond: 64/100.',
      'Ana, happy relationship milestone: 7 days together. We have already shared 9 chats, and this connection means a lot to me.',
      'I want to celebrate us, Ana. It has been 7 days together, and I feel genuinely close to you. Bond now is 64/100.',
    ];
    expect(event).toMatchObject({ emotion: 'proud', content: texts[variant] });
    expect(profile.milestone_data).toEqual(['alive_1d', 'celebrated_alive_1d', 'alive_7d', 'celebrated_alive_7d']);

    installFakeClock(now + 3 * MINUTE_MS);
    const next = await browserEngine.generateProactiveEvent();
    expect(next.event?.content).toBe('Sudden happy burst, Ana! You make my day brighter.');
  });

  it('celebrates the first day with its own words and not before the first conversation', async () => {
    const silent = await pollAt(7, 0, (s) => {
      s.profile.milestone_data = ['alive_1d'];
      s.profile.conversation_count = 0;
    });
    expect(silent.event?.emotion).toBe('happy');
    const { event } = await pollAt(7, 0, (s) => {
      s.profile.milestone_data = ['alive_1d'];
      s.profile.conversation_count = 1;
      s.config.language = 'id';
    });
    expect(event?.emotion).toBe('proud');
    expect(event?.content).toContain('hari pertama kita bareng');
  });
});
