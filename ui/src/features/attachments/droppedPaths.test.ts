import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ControllerApi } from '../../controller/contracts';
import { defaultAppConfig } from '../../types/defaults';
import type { ChatAttachmentInput } from '../../types/records';
import { droppedFileName, droppedFileType, droppedPaths } from './droppedPaths';
import { addDroppedPaths } from './shellDrop';

describe('the paths of a drop on the window', () => {
  it.each<[string, unknown[], string[]]>([
    ['trimmed', ['  /home/ana/a.txt \n'], ['/home/ana/a.txt']],
    ['a file address decoded, escapes included', ['file:///home/ana/My%20Notes/caf%C3%A9%2520.md'], ['/home/ana/My Notes/café%20.md']],
    ['the scheme in any letter case', ['FILE:///tmp/x.png'], ['/tmp/x.png']],
    ['the slash before a drive letter dropped', ['file:///C:/Users/ana/a.pdf'], ['C:/Users/ana/a.pdf']],
    ['a broken escape left as written', ['file:///tmp/100%.txt'], ['/tmp/100%.txt']],
    ['other text kept as it is', ['/tmp/a%20b.txt', 'https://x.test/a'], ['/tmp/a%20b.txt', 'https://x.test/a']],
    ['empty ones and non-texts skipped', ['', '   ', 'file://', 7, null, '/tmp/a'], ['/tmp/a']],
    ['repeats skipped, ignoring letter case and spelling', ['/tmp/A.txt', ' /tmp/a.txt', 'file:///tmp/%41.txt', '/tmp/b.txt'], ['/tmp/A.txt', '/tmp/b.txt']],
  ])('%s', (_name, raw, expected) => {
    expect(droppedPaths(raw)).toEqual(expected);
  });

  it.each([
    ['/home/ana/photo.JPG', 'photo.JPG', 'image/jpeg'],
    ['/home/ana/clip.mkv', 'clip.mkv', 'video/x-matroska'],
    ['C:\\Users\\ana\\deck.pptx', 'deck.pptx', 'application/vnd.openxmlformats-officedocument.presentationml.presentation'],
    ['/home/ana/folder//', 'folder', 'application/octet-stream'],
    ['/home/ana/README', 'README', 'application/octet-stream'],
    ['/home/ana/trailing.', 'trailing.', 'application/octet-stream'],
    ['/home/ana/song.flac', 'song.flac', 'audio/flac'],
    ['/', 'attachment', 'application/octet-stream'],
  ])('%s is attached as %s (%s)', (path, name, type) => {
    expect(droppedFileName(path)).toBe(name);
    expect(droppedFileType(droppedFileName(path))).toBe(type);
  });
});

describe('adding the files of a drop', () => {
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());
  const UNREADABLE = 'Drag-drop file detected, but could not be read. Try dropping again or use the Attach button.';

  function fakeApi() {
    const bubbles: Array<[string, number | undefined]> = [];
    let attachments: ChatAttachmentInput[] = [];
    const state = { sending: false, onboarding: false, attachmentsBusy: false, config: { ...defaultAppConfig(), language: 'en' } };
    const api = new Proxy(
      {
        state: () => ({ ...state, attachments }),
        showBubble: (text: string, ms?: number) => bubbles.push([text, ms]),
        setAttachments: (next: ChatAttachmentInput[]) => (attachments = next),
      } as Record<string, unknown>,
      { get: (t, k) => (k in t ? t[k as string] : () => {}) },
    ) as unknown as ControllerApi;
    return { api, bubbles, attachments: () => attachments };
  }

  const bytes = (text: string) => new TextEncoder().encode(text);

  // A shell that knows `files` (path to bytes, or the refusal text it gives) and writes down
  // what was asked of it.
  function fakeShell(files: Record<string, Uint8Array<ArrayBuffer> | string | number>) {
    const sized: string[] = [];
    const read: string[] = [];
    const answer = (path: string) => {
      const file = files[path];
      if (file === undefined) throw new Error(`failed to read file: ${path}`);
      if (typeof file === 'string') throw new Error(file);
      return file;
    };
    return {
      sized,
      read,
      files: {
        size: async (path: string) => {
          sized.push(path);
          const file = answer(path);
          return typeof file === 'number' ? file : file.length;
        },
        read: async (path: string) => {
          read.push(path);
          const file = answer(path);
          if (typeof file === 'number') throw new Error('too large to read here');
          return file;
        },
      },
    };
  }

  it('reads each path once and attaches the readable, non-empty files', async () => {
    const f = fakeApi();
    const shell = fakeShell({ '/tmp/notes.md': bytes('# hi'), '/tmp/empty.txt': bytes('') });
    await addDroppedPaths(f.api, ['file:///tmp/notes.md', '/tmp/NOTES.md', '/tmp/empty.txt', '/tmp/gone.png'], shell.files);
    expect(shell.sized).toEqual(['/tmp/notes.md', '/tmp/empty.txt', '/tmp/gone.png']);
    expect(shell.read).toEqual(['/tmp/notes.md']);
    expect(f.attachments().map((a) => [a.name, a.mime_type, a.size_bytes, a.text_excerpt])).toEqual([['notes.md', 'text/markdown', 4, '# hi']]);
    expect(f.bubbles).toEqual([
      ['Attachments ready: notes.md (4 B)', 5_200],
      [UNREADABLE, 3_600],
    ]);
  });

  it('looks only at as many files as can be attached, and reads none the limits drop', async () => {
    const f = fakeApi();
    const many: Record<string, Uint8Array<ArrayBuffer> | number> = {};
    for (let i = 0; i < 10_000; i += 1) many[`/tmp/f${i}.txt`] = bytes('x');
    // The second file is a picture above the 8 MiB limit, the fourth would pass the 32 MiB total.
    many['/tmp/f1.png'] = 8 * 1024 * 1024 + 1;
    many['/tmp/f2.pdf'] = new Uint8Array(10 * 1024 * 1024);
    many['/tmp/f3.mp4'] = 23 * 1024 * 1024;
    const paths = ['/tmp/f0.txt', '/tmp/f1.png', '/tmp/f2.pdf', '/tmp/f3.mp4', ...Object.keys(many).slice(4)];
    const shell = fakeShell(many);
    await addDroppedPaths(f.api, paths, shell.files);
    expect(shell.sized).toEqual(['/tmp/f0.txt', '/tmp/f1.png', '/tmp/f2.pdf', '/tmp/f3.mp4']);
    expect(shell.read).toEqual(['/tmp/f0.txt', '/tmp/f2.pdf']);
    expect(f.attachments().map((a) => a.name)).toEqual(['f0.txt', 'f2.pdf']);
    expect(f.bubbles).toEqual([
      ['Attachments ready: f0.txt (1 B), f2.pdf (10.0 MB)', 5_200],
      ['Some files were skipped because the limit is 4 attachments per message.', 4_400],
    ]);
  });

  const PROTECTED = {
    en: "For safety, I do not read hidden files or Kivoro's own data. Use the Attach button for another file.",
    id: 'Demi keamanan, aku tidak membaca file tersembunyi atau data Kivoro sendiri. Pakai tombol Lampirkan untuk file lain.',
  };
  const LINKED = {
    en: 'For safety, I do not read a file that has another name (a hard link) elsewhere. Use the Attach button for another file.',
    id: 'Demi keamanan, aku tidak membaca file yang punya nama lain (hard link) di tempat lain. Pakai tombol Lampirkan untuk file lain.',
  };
  const SYSTEM = {
    en: 'For safety, I do not read system files (such as /proc, /sys or /dev). Use the Attach button for another file.',
    id: 'Demi keamanan, aku tidak membaca file sistem (seperti /proc, /sys atau /dev). Pakai tombol Lampirkan untuk file lain.',
  };
  const UNREADABLE_TEXT = {
    en: UNREADABLE,
    id: 'Drag-drop file terdeteksi, tapi tidak bisa dibaca. Coba drop lagi atau pakai tombol Lampirkan.',
  };

  it.each([['id'], ['en']] as const)('tells in %s why nothing of a drop was read', async (language) => {
    const cases: Array<[Record<string, string | Uint8Array<ArrayBuffer>>, string]> = [
      [{ '/home/a/.ssh/key': 'forbidden path: /home/a/.ssh/key (a hidden place or the app\'s own data)' }, PROTECTED[language]],
      [{ '/home/a/copy.txt': 'forbidden path: /home/a/copy.txt (a file with more than one hard link)' }, LINKED[language]],
      [{ '/home/a/env.txt': 'forbidden path: /home/a/env.txt (a system file, not a document)' }, SYSTEM[language]],
      [{ '/tmp/fifo': 'not a regular file: /tmp/fifo', '/tmp/empty.txt': bytes('') }, UNREADABLE_TEXT[language]],
    ];
    for (const [files, text] of cases) {
      const f = fakeApi();
      f.api.state().config.language = language;
      const shell = fakeShell(files);
      // More files than slots: the reason is told rather than the skipped ones.
      await addDroppedPaths(f.api, [...Object.keys(files), '/tmp/b', '/tmp/c', '/tmp/d', '/tmp/e'], shell.files);
      expect(shell.read).toEqual([]);
      expect(f.attachments()).toEqual([]);
      expect(f.bubbles).toEqual([[text, 3_600]]);
    }
  });
});
