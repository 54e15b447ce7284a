import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { browserEngine } from './index';
import { UNREADABLE_KEY_PREFIX, setEngineStorage } from './storage';
import { LEGACY_STORAGE_KEYS, STORAGE_KEY, defaultState } from './state';
import { FakeClock, installFakeClock, iso, storeState, storedState, uninstallFakes } from './testkit';

const T0 = Date.UTC(2024, 0, 10, 8, 0, 0);
let clock: FakeClock;

beforeEach(() => {
  localStorage.clear();
  clock = installFakeClock(T0);
});
afterEach(uninstallFakes);

function rescued(): Array<[string, string]> {
  const out: Array<[string, string]> = [];
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i)!;
    if (key.startsWith(UNREADABLE_KEY_PREFIX)) out.push([key, localStorage.getItem(key)!]);
  }
  return out;
}

describe('storage keys', () => {
  it('loads a state stored only under the oldest key and then keeps it only under the current one', async () => {
    const old = defaultState(T0);
    old.config.user_name = 'Rani';
    localStorage.setItem('bexo-fallback-state', JSON.stringify(old));
    const payload = await browserEngine.bootstrapBexo();
    expect(payload.config.user_name).toBe('Rani');
    expect(localStorage.getItem('bexo-fallback-state')).toBeNull();
    expect(storedState().config.user_name).toBe('Rani');
  });

  it('prefers the current key, then the newer of the two older keys, and removes both older ones', async () => {
    const named = (name: string) => {
      const s = defaultState(T0);
      s.config.user_name = name;
      return JSON.stringify(s);
    };
    localStorage.setItem('poddo-fallback-state', named('poddo'));
    localStorage.setItem('bexo-fallback-state', named('bexo'));
    expect((await browserEngine.bootstrapBexo()).config.user_name).toBe('poddo');
    for (const key of LEGACY_STORAGE_KEYS) expect(localStorage.getItem(key)).toBeNull();

    localStorage.setItem('bexo-fallback-state', named('bexo'));
    expect((await browserEngine.bootstrapBexo()).config.user_name).toBe('poddo');
  });

  it('starts a fresh page in Indonesian with the defaults and stores them', async () => {
    const payload = await browserEngine.bootstrapBexo();
    expect(payload.onboarding_needed).toBe(true);
    expect(payload.config).toMatchObject({ language: 'id', poddo_name: 'Kivoro', onboarding_completed: false });
    expect(payload.settings).toMatchObject({ width: 620, height: 760, always_on_top: true });
    expect(payload.profile).toMatchObject({
      hunger: 85,
      energy: 90,
      level_xp_required: 120,
      milestone_data: ['alive_1d'],
      activity_state: 'idle',
      wake_pending: false,
    });
    expect(payload.recent_messages).toEqual([]);
    expect(localStorage.getItem(STORAGE_KEY)).not.toBeNull();
  });
});

describe('loading normalises what was stored', () => {
  it.each([
    ['language', 'EN', 'id'],
    ['language', 'en', 'en'],
    ['poddo_name', '  PoDdO ', 'Kivoro'],
    ['poddo_name', '   ', 'Kivoro'],
    ['poddo_name', 'x'.repeat(40), 'x'.repeat(36)],
    ['user_about', '  ', null],
    ['user_about', '😀'.repeat(300), '😀'.repeat(280)],
    ['voice_profile', 'calm', 'robot_f2'],
    ['voice_profile', 'robot_x1', 'robot_x1'],
    ['voice_profile', 'deep', 'robot_f1'],
    ['personality_style', 'focused', 'work'],
    ['personality_style', 'supportive', 'heart'],
    ['personality_style', 'constructor', 'balance'],
    ['communication_style', 'slang', 'slang'],
    ['communication_style', 'loud', 'casual'],
    ['mic_input_device_id', '  ', null],
    ['output_volume', 3, 1],
    ['output_volume', -1, 0],
    ['speech_rate', 0.1, 0.75],
    ['speech_rate', 'fast', 1],
    ['sound_effects_enabled', 'no', true],
    ['auto_start', 1, false],
    ['auto_start', true, true],
  ])('%s %j becomes %j', async (field, stored, expected) => {
    storeState(T0, (s) => {
      (s.config as unknown as Record<string, unknown>)[field] = stored;
    });
    const payload = await browserEngine.bootstrapBexo();
    expect((payload.config as unknown as Record<string, unknown>)[field]).toEqual(expected);
  });

  it('clamps the needs, rounds the bond and fills the decay mark from the last visit', async () => {
    storeState(T0, (s) => {
      const p = s.profile as unknown as Record<string, unknown>;
      p.hunger = 140;
      p.energy = -3;
      p.bond_level = 44.6;
      p.conversation_count = 3;
      p.last_level_decay_at = '  ';
      p.level = 1;
      p.level_xp = 500;
    });
    const profile = (await browserEngine.bootstrapBexo()).profile;
    expect([profile.hunger, profile.energy, profile.bond_level]).toEqual([100, 0, 45]);
    expect(profile.last_level_decay_at).toBe(iso(T0));
    expect([profile.level, profile.level_xp]).toEqual([4, 500 - 120 - 148 - 176]);
  });

  it('keeps only finite habit scores, rounded into 0..9,999, and a usable play window', async () => {
    storeState(T0, (s) => {
      const raw = s as unknown as Record<string, unknown>;
      raw.habit_scores = { work: 3.6, fun: 12000, coding: 'many', emotion: -2 };
      raw.play_window_count = 1.7;
    });
    await browserEngine.bootstrapBexo();
    const saved = storedState();
    expect(saved.habit_scores).toEqual({ work: 4, fun: 9999, emotion: 0 });
    expect(saved.play_window_count).toBe(2);
  });
});

describe('unreadable stored state', () => {
  it.each([
    ['text that is not JSON', '{"settings": '],
    ['a record without preferences', JSON.stringify({ ...defaultState(T0), config: undefined })],
    ['messages that are not a list', JSON.stringify({ ...defaultState(T0), recent_messages: {} })],
    ['a bare value', '42'],
  ])('%s: the defaults are used and the text is kept under a key of its own', async (_name, text) => {
    localStorage.setItem(STORAGE_KEY, text);
    const payload = await browserEngine.bootstrapBexo();
    expect(payload.onboarding_needed).toBe(true);
    expect(payload.config.language).toBe('id');
    expect(rescued()).toEqual([[`${UNREADABLE_KEY_PREFIX}${T0}`, text]]);
    expect(storedState().config.poddo_name).toBe('Kivoro');
  });

  it('keeps one copy of the same unreadable text and a second copy of another', async () => {
    localStorage.setItem('poddo-fallback-state', 'broken one');
    await browserEngine.readAutoStart();
    expect(rescued()).toEqual([]); // reading overwrites nothing
    await browserEngine.bootstrapBexo();
    localStorage.setItem(STORAGE_KEY, 'broken one');
    clock.advance(5);
    await browserEngine.bootstrapBexo();
    localStorage.setItem(STORAGE_KEY, 'broken two');
    clock.advance(5);
    await browserEngine.bootstrapBexo();
    expect(rescued().map(([, text]) => text).sort()).toEqual(['broken one', 'broken two']);
  });

  it('is rescued before a reset or an import overwrites it', async () => {
    const backup = await browserEngine.exportLocalBackup();
    localStorage.setItem(STORAGE_KEY, 'not a state');
    await browserEngine.resetLocalAccount();
    expect(rescued().map(([, text]) => text)).toEqual(['not a state']);
    localStorage.setItem(STORAGE_KEY, 'also not a state');
    clock.advance(1);
    await browserEngine.importLocalBackup(backup);
    expect(rescued().map(([, text]) => text).sort()).toEqual(['also not a state', 'not a state']);
  });

  it('lets a storage write failure reach the caller and overwrites nothing', async () => {
    const items = new Map<string, string>([[STORAGE_KEY, 'unreadable']]);
    setEngineStorage({
      get length() {
        return items.size;
      },
      key: (i: number) => Array.from(items.keys())[i] ?? null,
      getItem: (k: string) => items.get(k) ?? null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
      removeItem: (k: string) => void items.delete(k),
    });
    await expect(browserEngine.bootstrapBexo()).rejects.toThrow('QuotaExceededError');
    expect(items.get(STORAGE_KEY)).toBe('unreadable');
  });
});
