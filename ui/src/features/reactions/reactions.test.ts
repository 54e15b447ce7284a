import { describe, expect, it } from 'vitest';
import {
  ACTIVITY_END_LINES,
  BUSY_TAP_LINES,
  DRAG_ACTIVITY_HINTS,
  DRAG_CLOSERS,
  DRAG_DISTANCE_PHRASES,
  DRAG_MOTIONS,
  DRAG_OPENERS,
  IDLE_CLOSERS,
  IDLE_OPENERS,
  IDLE_PREFIXES,
  IDLE_SPARKLES,
  IDLE_VIBES,
  LONG_ONLINE_LINES,
  PERFORMANCE_FINISH_LINES,
  PERFORMANCE_KINDS,
  PERFORMANCE_START_LINES,
  PLAY_CLOSERS,
  PLAY_LINES,
  RANDOM_ACTION_LINES,
  RANDOM_MOVE_KINDS,
  TAP_MOOD_HINTS,
  TAP_OPENERS,
  TAP_PREFIXES,
  TAP_STYLE_ACTIONS,
  type Bilingual,
} from './index';
import { t } from '../../types/language';

type Lines = Bilingual<readonly string[]>;

// name, table, Indonesian count, English count, first Indonesian line, first English line
const TABLES: [string, Lines, number, number, string, string][] = [
  ['tap openers', TAP_OPENERS, 15, 15, 'Aku di sini buat kamu', 'I am right here for you'],
  ['tap work', TAP_STYLE_ACTIONS.work, 10, 10, 'aku bisa bantu pecah task kamu jadi langkah super ringan', 'I can break your task into tiny easy steps'],
  ['tap heart', TAP_STYLE_ACTIONS.heart, 10, 10, 'aku siap dengerin kamu tanpa nge-judge', 'I can listen to you with zero judgment'],
  ['tap balance', TAP_STYLE_ACTIONS.balance, 12, 12, 'aku bisa bantu diskusi santai sambil tetap produktif', 'I can keep things productive while staying fun'],
  ['tap formal', TAP_PREFIXES.formal, 4, 4, 'Noted ya,', 'Certainly,'],
  ['tap casual', TAP_PREFIXES.casual, 4, 4, 'Yuk,', 'Alright,'],
  ['tap slang', TAP_PREFIXES.slang, 4, 4, 'Cus,', 'Yo,'],
  ['busy feeding calm', BUSY_TAP_LINES.feeding.calm, 10, 6, 'Nyam dulu ya, jangan ganggu bentar. Aku lagi makan.', 'Yum mode right now, please do not disturb for a moment.'],
  ['busy feeding angry', BUSY_TAP_LINES.feeding.angry, 7, 5, 'Hei, jangan ganggu pas aku makan terus-terusan dong. Aku jadi kesel.', 'Hey, I am eating. Please stop interrupting me repeatedly.'],
  ['busy resting calm', BUSY_TAP_LINES.resting.calm, 10, 5, 'Aku lagi istirahat sebentar ya, nanti lanjut lagi.', 'I am resting for a bit. I will be back shortly.'],
  ['busy resting angry', BUSY_TAP_LINES.resting.angry, 7, 5, 'Aku lagi istirahat, jangan ganggu terus. Aku jadi marah beneran.', 'I am resting. Please stop disturbing me repeatedly.'],
  ['busy forced_sleep calm', BUSY_TAP_LINES.forced_sleep.calm, 7, 4, 'Energi aku habis, aku harus tidur dulu. Nanti aku balik.', 'My energy is empty, so I must sleep first.'],
  ['busy forced_sleep angry', BUSY_TAP_LINES.forced_sleep.angry, 6, 4, 'Aku lagi tidur paksa, jangan dibangunin terus. Aku jadi marah.', 'I am in forced sleep. Please stop waking me repeatedly.'],
  ['drag openers', DRAG_OPENERS, 8, 8, 'Wus, pindah posisi berhasil.', 'Whoosh, position updated.'],
  ['drag motions', DRAG_MOTIONS, 8, 8, 'Spot ini keliatan nyaman buat ngawasin kamu.', 'This spot feels great to watch over your flow.'],
  ['drag closers', DRAG_CLOSERS, 8, 8, 'Mau geser lagi, gas aja.', 'If you want another move, just drag me again.'],
  ['idle prefixes', IDLE_PREFIXES, 18, 18, 'Aku lagi nungguin kamu. Lagi ngapain sekarang?', 'I am still here for you. What are you doing right now?'],
  ['idle openers', IDLE_OPENERS, 20, 20, 'Eh, aku nyamperin kamu sebentar ya.', 'Hey, tiny check-in from me.'],
  ['idle vibes', IDLE_VIBES, 20, 20, 'Mau lanjut santai atau gas fokus?', 'Want calm mode or focus mode next?'],
  ['idle closers', IDLE_CLOSERS, 16, 16, 'Aku siap kapan pun kamu panggil.', 'I am ready whenever you call me.'],
  ['idle sparkles', IDLE_SPARKLES, 12, 12, 'neon kecil siap', 'tiny neon signal on'],
  ['long online', LONG_ONLINE_LINES, 6, 6, 'Hei {user}, kamu sudah online sekitar {hours} jam. Yuk micro-break 2 menit: minum air, gerak bahu, lalu lanjut bareng aku.', 'Hey {user}, you have been online for about {hours} hour(s). Let us do a 2-minute micro-break, then continue together.'],
  ['play closers', PLAY_CLOSERS, 5, 5, 'Mau ronde lebih liar lagi sekarang?', 'Want a wilder round right now?'],
  ['after feeding', ACTIVITY_END_LINES.feeding, 6, 6, '{name} selesai makan dan siap lanjut lagi.', '{name} finished eating and is ready again.'],
  ['after resting', ACTIVITY_END_LINES.resting, 6, 6, '{name} selesai istirahat dan sudah segar lagi.', '{name} finished resting and feels fresh again.'],
];

const perKind = (name: string, table: Readonly<Record<string, Lines>>, kinds: readonly string[], size: number) =>
  kinds.map((kind) => [`${name} ${kind}`, table[kind], size] as const);

const KINDED = [
  ...perKind('random', RANDOM_ACTION_LINES, RANDOM_MOVE_KINDS, 9),
  ...perKind('random', RANDOM_ACTION_LINES, PERFORMANCE_KINDS, 8),
  ...perKind('start', PERFORMANCE_START_LINES, PERFORMANCE_KINDS, 4),
  ...perKind('finish', PERFORMANCE_FINISH_LINES, PERFORMANCE_KINDS, 4),
  ...perKind('play', PLAY_LINES, PERFORMANCE_KINDS, 5),
];

function everyList(): [string, Lines][] {
  return [...TABLES.map(([name, lines]) => [name, lines] as [string, Lines]), ...KINDED.map(([name, lines]) => [name, lines] as [string, Lines])];
}

describe('reaction line tables', () => {
  it.each(TABLES)('%s keeps its size and first line in both languages', (_name, lines, idCount, enCount, idFirst, enFirst) => {
    expect(lines.id).toHaveLength(idCount);
    expect(lines.en).toHaveLength(enCount);
    expect(lines.id[0]).toBe(idFirst);
    expect(lines.en[0]).toBe(enFirst);
  });

  it.each(KINDED)('%s has %i lines per language', (_name, lines, size) => {
    expect(lines.id).toHaveLength(size);
    expect(lines.en).toHaveLength(size);
  });

  it('keeps the table order where the pickers index it', () => {
    expect(RANDOM_ACTION_LINES.zigzag.en[0]).toBe('{name} is doing a tiny zigzag to keep things fun.');
    expect(RANDOM_ACTION_LINES.tilt.en[8]).toBe('{name} is tilting randomly to keep the vibe alive.');
    expect(PERFORMANCE_START_LINES.dance.en[0]).toBe('{name} started dance mode. Cute beat is on.');
    expect(PERFORMANCE_FINISH_LINES.spin.en[0]).toBe('{name} finished the spin stunt. Another round?');
    expect(PERFORMANCE_FINISH_LINES.trick_show.id[3]).toBe('{name} showtime selesai. Mau aku buka ronde baru?');
    expect(PLAY_LINES.spin.en[0]).toBe('I did a fast spin and landed in a cute pose.');
    expect(LONG_ONLINE_LINES.en[5]).toBe('Tiny ping from {companion}: {hours} hour(s) online. Break first, then back to flow.');
    expect(BUSY_TAP_LINES.resting.calm.en[1]).toBe('Shh... quick rest mode. I will reply after this.');
    expect(IDLE_SPARKLES.id[8]).toBe('tiny joy loaded');
  });

  it('holds clean, distinct lines in each language', () => {
    for (const [name, lines] of everyList()) {
      for (const language of ['id', 'en'] as const) {
        const list = lines[language];
        for (const line of list) {
          expect(line, name).toBe(line.trim());
          expect(line.length, name).toBeGreaterThan(0);
          expect(line, name).not.toMatch(/\s{2}/);
        }
        expect(new Set(list.map((l) => l.toLowerCase())).size, name).toBe(list.length);
      }
      expect(lines.id, name).not.toEqual(lines.en);
    }
  });

  it('carries the placeholders the reactions fill in', () => {
    const withName = [
      ...Object.values(RANDOM_ACTION_LINES),
      ...Object.values(PERFORMANCE_START_LINES),
      ...Object.values(PERFORMANCE_FINISH_LINES),
      ...Object.values(ACTIVITY_END_LINES),
    ];
    for (const lines of withName) for (const line of [...lines.id, ...lines.en]) expect(line.startsWith('{name} ')).toBe(true);
    for (const line of [...LONG_ONLINE_LINES.id, ...LONG_ONLINE_LINES.en]) {
      expect(line).toContain('{hours}');
      expect(line.includes('{user}') || line.includes('{companion}')).toBe(true);
    }
    for (const line of TAP_OPENERS.en) expect(line.replace('{name}', '')).not.toMatch(/\{\w+\}/);
    for (const line of [...DRAG_OPENERS.en, ...IDLE_OPENERS.en]) expect(line).not.toMatch(/\{\w+\}/);
  });

  it('keys the single lines by activity, mood and distance', () => {
    expect(DRAG_ACTIVITY_HINTS.feeding).toEqual({ id: 'Tapi aku lagi makan, jadi pelan-pelan ya.', en: 'I am eating right now, so gentle moves please.' });
    expect(DRAG_ACTIVITY_HINTS.forced_sleep.en).toBe('I am in forced sleep, so I may respond minimally.');
    expect(TAP_MOOD_HINTS.sleepy).toEqual({ id: 'dan bateraiku minta rehat sebentar.', en: 'and my battery asks for a short break.' });
    const phrase = (px: number) => DRAG_DISTANCE_PHRASES.find((row) => px >= row.minPx)!.text.en;
    expect([phrase(500), phrase(240), phrase(239), phrase(120), phrase(0)]).toEqual([
      'Big slide detected.',
      'Big slide detected.',
      'Nice glide.',
      'Nice glide.',
      'Tiny nudge accepted.',
    ]);
  });

  it('picks English only for exactly "en"', () => {
    expect(t(DRAG_OPENERS, 'en')[0]).toBe('Whoosh, position updated.');
    for (const language of ['id', 'EN', '', null, undefined]) {
      expect(t(DRAG_OPENERS, language)[0]).toBe('Wus, pindah posisi berhasil.');
    }
  });
});
