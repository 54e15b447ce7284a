import { describe, expect, it } from 'vitest';
import { fitCard, holdsCard, INITIAL_CARD, initialForm, shownPetName, submitRecord } from './onboardingForm';
import { takeChars } from '../../types/text';
import { ONBOARDING_KEYS, ONBOARDING_TEXTS, onboardingTexts } from './onboardingTexts';

const defaults = { defaultLanguage: 'en', defaultKivoroName: 'Kivoro', defaultVoiceProfile: 'robot_f1', defaultPersonalityStyle: 'balance', defaultCommunicationStyle: 'casual' };
const form = (over = {}) => ({ ...initialForm(defaults), ...over });

describe('onboarding form', () => {
  it('has 64 text keys in both languages; the texts follow the nickname', () => {
    expect(ONBOARDING_KEYS).toHaveLength(64);
    for (const lang of ['id', 'en'] as const) expect(Object.keys(ONBOARDING_TEXTS[lang])).toEqual([...ONBOARDING_KEYS]);
    expect(onboardingTexts('en', shownPetName('  Bobo ', 'Kivoro')).action).toBe('Bring Bobo to Life');
    expect(shownPetName('   ', '')).toBe('Kivoro');
  });

  it('names: trimmed, blank pet name is Kivoro, emoji and long names cut by characters', () => {
    const rows: Array<[string, string, string, string]> = [
      ['', '', '', 'Kivoro'],
      ['   ', ' \t ', '', 'Kivoro'],
      ['  Ana  ', '  Bobo ', 'Ana', 'Bobo'],
      ['🌟'.repeat(40), '😺'.repeat(40), '🌟'.repeat(36), '😺'.repeat(36)],
      ['x'.repeat(10_000), 'y'.repeat(10_000), 'x'.repeat(36), 'y'.repeat(36)],
    ];
    for (const [displayName, nickname, user, pet] of rows) {
      const r = submitRecord(form({ displayName, nickname }), false);
      expect('record' in r && [r.record.user_name, r.record.poddo_name]).toEqual([user, pet]);
    }
    expect(takeChars('a😺b', 2)).toBe('a😺');
  });

  it('account checks run only with a cloud, in order, and send the username lower-cased', () => {
    const rows: Array<[object, string | null]> = [
      [{ username: 'ab', password: 'longpassword', confirm: 'longpassword' }, 'Username must be 3-24 chars and only use letters, numbers, dot, or underscore.'],
      [{ username: 'a-b-c', password: 'longpassword', confirm: 'longpassword' }, 'Username must be 3-24 chars and only use letters, numbers, dot, or underscore.'],
      [{ username: 'a b c', password: 'longpassword', confirm: 'longpassword' }, 'Username must be 3-24 chars and only use letters, numbers, dot, or underscore.'],
      [{ username: 'Ana.Dev', password: 'short', confirm: 'short' }, 'Password must be at least 8 characters.'],
      [{ username: 'Ana.Dev', password: 'longpassword', confirm: 'other' }, 'Password confirmation does not match.'],
      [{ username: 'Ana.Dev', password: 'longpassword', confirm: 'other', authMode: 'login' }, null],
    ];
    for (const [over, error] of rows) {
      const r = submitRecord(form(over), true);
      expect('error' in r ? r.error : null).toBe(error);
    }
    const ok = submitRecord(form({ username: '  Ana.Dev ', password: 'longpassword', confirm: 'longpassword' }), true);
    expect('record' in ok && ok.record.account_username).toBe('ana.dev');
    expect('record' in submitRecord(form(), false)).toBe(true);
  });

  it('the card keeps its margins, its minimum in a small window and its maximum in a big one', () => {
    expect(fitCard({ x: 0, y: 0, width: 560, height: 760 }, { width: 300, height: 400 }, true)).toEqual({ x: 8, y: 8, width: 360, height: 460 });
    expect(fitCard({ x: 0, y: 0, width: 2000, height: 2000 }, { width: 1600, height: 1200 }, true)).toEqual({ x: 310, y: 140, width: 980, height: 920 });
    expect(fitCard({ x: 900, y: -5, width: 560, height: 500 }, { width: 694, height: 560 }, false)).toEqual({ x: 126, y: 8, width: 560, height: 500 });
  });

  it('the first card, fitted in the compact window and then in the grown one, gets its own size back', () => {
    const rows: Array<[{ width: number; height: number }, boolean, { x: number; y: number; width: number; height: number }]> = [
      [{ width: 212, height: 452 }, false, { x: 8, y: 8, width: 360, height: 460 }],
      [{ width: 694, height: 560 }, true, { x: 67, y: 8, width: 560, height: 544 }],
      [{ width: 694, height: 760 }, true, { x: 67, y: 8, width: 560, height: 744 }],
      [{ width: 1120, height: 920 }, true, { x: 280, y: 80, width: 560, height: 760 }],
      [{ width: 375, height: 600 }, false, { x: 8, y: 8, width: 360, height: 584 }],
    ];
    for (const [win, holds, card] of rows) {
      expect(holdsCard(win)).toBe(holds);
      expect(fitCard(INITIAL_CARD, win, true)).toEqual(card);
    }
  });
});
