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

  it('reads each path once and attaches the readable, non-empty files', async () => {
    const f = fakeApi();
    const read: string[] = [];
    const files: Record<string, Uint8Array<ArrayBuffer>> = { '/tmp/notes.md': bytes('# hi'), '/tmp/empty.txt': bytes('') };
    await addDroppedPaths(f.api, ['file:///tmp/notes.md', '/tmp/NOTES.md', '/tmp/empty.txt', '/tmp/gone.png'], async (path) => {
      read.push(path);
      if (!(path in files)) throw new Error('forbidden path');
      return files[path];
    });
    expect(read).toEqual(['/tmp/notes.md', '/tmp/empty.txt', '/tmp/gone.png']);
    expect(f.attachments().map((a) => [a.name, a.mime_type, a.size_bytes, a.text_excerpt])).toEqual([['notes.md', 'text/markdown', 4, '# hi']]);
    expect(f.bubbles).toEqual([['Attachments ready: notes.md (4 B)', 5_200]]);
  });

  it.each([['id'], ['en']])('says so for %s when no file could be read', async (language) => {
    const f = fakeApi();
    f.api.state().config.language = language;
    await addDroppedPaths(f.api, ['/tmp/fifo', '/tmp/empty.txt'], async (path) => {
      if (path === '/tmp/fifo') throw new Error('not a regular file');
      return bytes('');
    });
    expect(f.attachments()).toEqual([]);
    expect(f.bubbles).toEqual([[UNREADABLE, 3_600]]);
  });
});
