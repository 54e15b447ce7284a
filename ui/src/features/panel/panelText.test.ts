import { describe, expect, it } from 'vitest';
import { formatByteSize } from '../../types/attachments';
import { extractInlineImages, linkifyLine, maskInlineImageData, normalizeLinkUrl } from './messageText';
import { ageInDays, composerPlaceholder, liveNeeds, type PlaceholderInput } from './panelText';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('extractInlineImages', () => {
  it.each([
    ['empty text', '', []],
    ['a data picture, masked in the text', `look ${PNG} here`, [PNG]],
    [
      'five picture links give the first three distinct ones',
      'https://a.test/1.png https://a.test/1.png https://a.test/2.jpg https://a.test/3.gif https://a.test/4.webp',
      ['https://a.test/1.png', 'https://a.test/2.jpg', 'https://a.test/3.gif'],
    ],
    ['trailing ")." is cut off', '(see https://a.test/cat.png).', ['https://a.test/cat.png']],
    ['www. gets https://', 'www.pics.test/dog.JPG?size=2', ['https://www.pics.test/dog.JPG?size=2']],
    ['an allowed picture host without extension', 'https://upload.wikimedia.org/photo/123', ['https://upload.wikimedia.org/photo/123']],
    ['another host without extension is no picture', 'https://example.test/photo/123', []],
    ['data pictures come before web ones', `https://a.test/x.png ${PNG}`, [PNG, 'https://a.test/x.png']],
    ['markup is no address', '<img src=x onerror=alert(1)>', []],
  ])('%s', (_name, text, expected) => {
    expect(extractInlineImages(text)).toEqual(expected);
  });

  it('masks the base64 data and keeps the rest of the text', () => {
    expect(maskInlineImageData(`a ${PNG} b`)).toBe('a [inline-image] b');
  });
});

describe('normalizeLinkUrl and links', () => {
  it.each([
    ['  https://a.test  ', 'https://a.test'],
    ['HTTP://A.test', 'HTTP://A.test'],
    ['data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['www.a.test', 'https://www.a.test'],
    ['javascript:alert(1)', 'javascript:alert(1)'],
    ['ftp://a.test', 'ftp://a.test'],
  ])('%s -> %s', (given, expected) => {
    expect(normalizeLinkUrl(given)).toBe(expected);
  });

  it('leaves trailing punctuation outside the link and javascript: as text', () => {
    expect(linkifyLine('go to www.a.test/x). now')).toEqual([
      { kind: 'text', text: 'go to ' },
      { kind: 'link', text: 'www.a.test/x', href: 'https://www.a.test/x' },
      { kind: 'text', text: '). now' },
    ]);
    expect(linkifyLine('javascript:alert(1)')).toEqual([{ kind: 'text', text: 'javascript:alert(1)' }]);
  });
});

describe('formatByteSize', () => {
  it.each([
    [Number.NaN, '0 B'],
    [-5, '0 B'],
    [0, '0 B'],
    [1023.4, '1023 B'],
    [1024, '1.0 KB'],
    [1_048_575, '1024.0 KB'],
    [8 * 1024 * 1024, '8.0 MB'],
    [32 * 1024 * 1024, '32.0 MB'],
  ])('%s -> %s', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

describe('composer placeholder', () => {
  const base: PlaceholderInput = { language: 'en', petName: 'Kiki', friendThread: false, friendName: null, online: true, holdToTalk: true, alwaysOnMic: true };
  it.each<[string, Partial<PlaceholderInput>, string]>([
    ['a friend thread wins over everything', { friendThread: true, online: false, friendName: 'Budi' }, 'Send a message to Budi...'],
    ['a friend without a name', { friendThread: true }, 'Send a message to your friend...'],
    ['offline before the microphone', { online: false }, 'Internet connection is down. Kiki is waiting to be online again...'],
    ['hold-to-talk before the auto mic', {}, 'Type or hold the mic icon to talk...'],
    ['the auto mic', { holdToTalk: false }, 'Auto mic is on, just talk naturally...'],
    ['otherwise', { holdToTalk: false, alwaysOnMic: false }, 'Talk with Kiki...'],
    ['Indonesian', { language: 'id', holdToTalk: false, alwaysOnMic: false }, 'Ngobrol sama Kiki...'],
  ])('%s', (_name, over, expected) => {
    expect(composerPlaceholder({ ...base, ...over })).toBe(expected);
  });
});

describe('live needs and age', () => {
  const now = Date.parse('2024-05-01T12:00:00Z');
  const at = (ms: number) => new Date(now + ms).toISOString();
  it('fills while feeding and gains no energy in forced sleep above 55', () => {
    expect(liveNeeds({ hunger: 40, energy: 50, activity_state: 'feeding', activity_until: at(30_000) }, now)).toEqual({ hunger: 61, energy: 60 });
    expect(liveNeeds({ hunger: 40, energy: 70, activity_state: 'forced_sleep', activity_until: at(0) }, now)).toEqual({ hunger: 32, energy: 70 });
    expect(liveNeeds({ hunger: 140, energy: -3, activity_state: 'idle', activity_until: at(0) }, now)).toEqual({ hunger: 100, energy: 0 });
    expect(liveNeeds(null, now)).toEqual({ hunger: 0, energy: 0 });
  });
  it('counts days from the first', () => {
    expect(ageInDays('', 0, now)).toBe(1);
    expect(ageInDays('nonsense', 4.6, now)).toBe(5);
    expect(ageInDays(at(1_000), 1, now)).toBe(1);
    expect(ageInDays(at(-2 * 86_400_000 - 5), 1, now)).toBe(3);
  });
});
