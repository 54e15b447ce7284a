import { describe, expect, it } from 'vitest';
import { admitFile, admitState, admitted, isTextLike, problemText, type PickedFile } from './attachmentRules';

const MiB = 1024 * 1024;
const held = (name: string, size: number, kind: string) => ({ id: name, name, kind, mime_type: '', size_bytes: size });

describe('attachment limits', () => {
  it.each<[string, PickedFile, string]>([
    ['an image of exactly 8 MiB', { name: 'a.png', size: 8 * MiB, type: 'image/png' }, 'ok'],
    ['an image one byte over', { name: 'a.png', size: 8 * MiB + 1, type: 'image/png' }, 'a.png exceeds limit 8.0 MB.'],
    ['a video of 25 MiB', { name: 'v.mp4', size: 25 * MiB, type: 'video/mp4' }, 'ok'],
    ['a video one byte over', { name: 'v.mp4', size: 25 * MiB + 1, type: 'video/mp4' }, 'v.mp4 exceeds limit 25.0 MB.'],
    ['a file of 10 MiB', { name: 'r.pdf', size: 10 * MiB, type: 'application/pdf' }, 'ok'],
    ['a file without type one byte over', { name: 'r', size: 10 * MiB + 1, type: '' }, 'r exceeds limit 10.0 MB.'],
    ['an empty file', { name: 'e.txt', size: 0, type: 'text/plain' }, 'Empty files cannot be sent. Please choose another file.'],
  ])('%s', (_name, file, expected) => {
    const verdict = admitFile(file, admitState([]));
    expect('problem' in verdict ? problemText(verdict.problem, 'en') : 'ok').toBe(expected);
  });

  it('refuses a repeat and what passes the 32 MiB total', () => {
    const state = admitState([held('a.png', 100, 'image'), held('big.mp4', 24 * MiB, 'video')]);
    const repeat = admitFile({ name: 'a.png', size: 100, type: 'image/png' }, state);
    expect('problem' in repeat && problemText(repeat.problem, 'en')).toBe('a.png is already attached.');
    const eight = { name: 'b.png', size: 8 * MiB, type: 'image/png' };
    const over = admitFile(eight, state);
    expect('problem' in over && problemText(over.problem, 'en')).toBe('b.png cannot be added because total attachments exceed 32.0 MB.');
    const fits = { name: 'c.png', size: 8 * MiB - 100, type: 'image/png' };
    expect(admitFile(fits, state)).toEqual({ kind: 'image' });
    admitted(state, fits, 'image');
    expect('problem' in admitFile({ name: 'd.txt', size: 1, type: 'text/plain' }, state)).toBe(true);
  });

  it('knows text-like files by type or extension', () => {
    expect(isTextLike('text/x-anything', 'x')).toBe(true);
    expect(isTextLike('', 'NOTES.MD')).toBe(true);
    expect(isTextLike('application/octet-stream', 'archive.zip')).toBe(false);
    expect(isTextLike('', 'trailing.')).toBe(false);
  });
});
