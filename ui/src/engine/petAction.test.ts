import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { browserEngine } from './index';
import { FEED_LINES, REFUSED_PLAY_HUNGRY_LINES, REFUSED_PLAY_LINES, REFUSED_PLAY_LOW_ENERGY_LINES, playLines } from './petLines';
import { playMinutesLeft } from './petAction';
import type { BrowserEngineState } from './state';
import { FakeClock, MINUTE_MS, installFakeClock, iso, storeState, storedState, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);
let clock: FakeClock;

beforeEach(() => {
  localStorage.clear();
  clock = installFakeClock(T0);
});
afterEach(uninstallFakes);

function pet(edit: (s: BrowserEngineState) => void = () => {}) {
  return storeState(T0, (s) => {
    s.config.onboarding_completed = true;
    s.config.user_name = 'Rio';
    s.config.language = 'en';
    s.profile.conversation_count = 10;
    s.profile.bond_level = 50;
    edit(s);
  });
}

const filled = (text: string, wait = '') =>
  text.replace('{user}', 'Rio').replace('{wait}', wait);

describe('feed and rest', () => {
  it.each([
    ['feed at hunger 70', 'feed', 70, 50, 100, 70, 51, 'proud'],
    ['feed at hunger 71', 'feed', 71, 90, 100, 100, 50, 'proud'],
    ['rest at energy 75', 'rest', 60, 75, 54, 100, 51, 'calm'],
    ['rest at energy 76', 'rest', 3, 76, 0, 100, 50, 'calm'],
  ])('%s', async (_name, action, hunger, energy, newHunger, newEnergy, bond, emotion) => {
    pet((s) => Object.assign(s.profile, { hunger, energy }));
    const { profile, event } = await browserEngine.performPetAction(action);
    expect([profile.hunger, profile.energy, profile.bond_level, profile.level_xp]).toEqual([newHunger, newEnergy, bond, 3]);
    expect(event.emotion).toBe(emotion);
    expect(event.role).toBe('assistant');
    expect(profile.mood).not.toBe(emotion); // the profile's mood is derived, not the line's
  });

  it('picks the feed line from the seed and never one of the last eight assistant lines', async () => {
    // seed = now + 10 x 31 + 1 x 17 + 51 x 13, plus 41 for feeding.
    const seed = T0 + 310 + 17 + 663 + 41;
    pet((s) => Object.assign(s.profile, { hunger: 50 }));
    const first = await browserEngine.performPetAction('feed');
    expect(first.event.content).toBe(filled(FEED_LINES[seed % 8].en));

    const lines = FEED_LINES.map((l) => filled(l.en));
    pet((s) => {
      s.profile.hunger = 50;
      s.recent_messages = lines.slice(1).map((content, i) => ({ id: i, role: 'assistant', content: content.toUpperCase(), emotion: 'idle', created_at: '' }));
    });
    const second = await browserEngine.performPetAction('feed');
    expect(second.event.content).toBe(lines[0]);
  });

  it('sets the stored language from an override and answers in it', async () => {
    pet((s) => Object.assign(s.profile, { hunger: 50 }));
    const { event } = await browserEngine.performPetAction('feed', 'id');
    expect(FEED_LINES.map((l) => filled(l.id))).toContain(event.content);
    expect(storedState().config.language).toBe('id');
  });
});

describe('play and its hourly limit', () => {
  it('allows two plays in an hour and refuses the third with the minutes left', async () => {
    pet();
    const one = await browserEngine.performPetAction('play');
    expect([one.profile.energy, one.profile.hunger, one.profile.bond_level]).toEqual([83, 78, 51]);
    expect(playLines('en').map((t) => t.replace('{user}', 'Rio').replace('{bond}', '51'))).toContain(one.event.content);
    expect(['playful', 'excited', 'happy', 'curious', 'proud']).toContain(one.event.emotion);

    clock.advance(5 * MINUTE_MS);
    await browserEngine.performPetAction('play');
    clock.advance(5 * MINUTE_MS);
    const before = storedState().profile;
    const third = await browserEngine.performPetAction('play');
    expect([third.profile.energy, third.profile.hunger, third.profile.bond_level]).toEqual([before.energy, before.hunger, before.bond_level]);
    expect(REFUSED_PLAY_LINES.map((l) => filled(l.en, '50 minute(s)'))).toContain(third.event.content);
    expect(['calm', 'playful', 'curious', 'happy']).toContain(third.event.emotion);
    expect(third.profile.mood).toBe(before.mood);
    expect(storedState().recent_messages.at(-1)?.content).toBe(third.event.content);
    expect(storedState().play_window_count).toBe(2);
  });

  it('opens a new window an hour after the first play', async () => {
    pet((s) => {
      s.play_window_started_at = iso(T0 - 60 * MINUTE_MS);
      s.play_window_count = 2;
    });
    const { event } = await browserEngine.performPetAction('play');
    expect(REFUSED_PLAY_LINES.map((l) => filled(l.en, '60 minute(s)'))).not.toContain(event.content);
    expect(storedState()).toMatchObject({ play_window_started_at: iso(T0), play_window_count: 1 });
  });

  it('offers the tired and hungry refusals when the needs are low', async () => {
    pet((s) => {
      Object.assign(s.profile, { energy: 20, hunger: 15 });
      s.play_window_count = 2;
      s.recent_messages = [...REFUSED_PLAY_LINES, ...REFUSED_PLAY_LOW_ENERGY_LINES].map((l, i) => ({
        id: i,
        role: 'assistant',
        content: filled(l.en, '60 minute(s)'),
        emotion: 'idle',
        created_at: '',
      })).slice(-8);
    });
    const { event } = await browserEngine.performPetAction('play');
    // Only the hungry line has not been said among the last eight.
    expect(event.content).toBe(filled(REFUSED_PLAY_HUNGRY_LINES[0].en, '60 minute(s)'));
    expect(['sleepy', 'calm']).toContain(event.emotion);
  });

  it.each([
    ['10 minutes after the start', 10 * MINUTE_MS, 50],
    ['59 min 30 s after the start', 59.5 * MINUTE_MS, 1],
    ['just after the start', 1, 60],
  ])('reports the minutes left %s', (_name, elapsed, minutes) => {
    expect(playMinutesLeft(iso(T0), T0 + elapsed)).toBe(minutes);
  });

  it('counts the whole hour for a window start that is unreadable or at the epoch', () => {
    expect(playMinutesLeft('soon', T0)).toBe(60);
    expect(playMinutesLeft(iso(0), T0)).toBe(60);
  });

  it('builds 49 play lines: six openers by eight moves, then the final line', () => {
    const en = playLines('en');
    expect(en).toHaveLength(49);
    expect(en[0]).toBe('Play burst complete, {user}! I did a spin-pop combo. Want another style right now?');
    expect(en[47]).toBe('Neon show landed, {user}! I ran a mini freestyle storm. Want another style right now?'); // closer (5 + 7) mod 6
    expect(playLines('id')[48]).toBe(
      'Ronde main selesai, {user}! Ikatan kita sekarang {bond} / 100 dan aku siap lanjut atraksi random lagi.',
    );
  });

  it('refuses an action word it does not know', async () => {
    await expect(browserEngine.performPetAction('dance')).rejects.toThrow('unknown pet action');
  });
});
