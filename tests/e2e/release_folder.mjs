// Release folders as the updater finds them: the test build's program (its update hooks reach
// the loopback feed), the desktop entry, files of the release's own and the list of all of them
// (release-files), or no list for the layout before lists.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { appBinary } from './harness.mjs';

export const RELEASE_ENTRY = 'com.kivoro.desktop.desktop';
export const RELEASE_LIST = 'release-files';

// The list's lines for `files`: each file, every folder it lies in, and the list itself.
export function releaseList(files) {
  const lines = new Set([RELEASE_LIST]);
  for (const file of files) {
    lines.add(file);
    const parts = file.split('/');
    for (let i = 1; i < parts.length; i += 1) lines.add(`${parts.slice(0, i).join('/')}/`);
  }
  return `${[...lines].sort().join('\n')}\n`;
}

export function layRelease(dir, files = {}, { list = true, program = appBinary } = {}) {
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  copyFileSync(program, path.join(dir, 'kivoro'));
  execFileSync('chmod', ['755', path.join(dir, 'kivoro')]);
  writeFileSync(path.join(dir, RELEASE_ENTRY), '[Desktop Entry]\n');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), text);
  }
  if (list) writeFileSync(path.join(dir, RELEASE_LIST), releaseList(['kivoro', RELEASE_ENTRY, ...Object.keys(files)]));
  return dir;
}

// A release archive of the folder kivoro/ laid as above, made in `home`.
export function releaseArchive(home, files = {}) {
  const src = path.join(home, 'archive-src');
  rmSync(src, { recursive: true, force: true });
  layRelease(path.join(src, 'kivoro'), files);
  const archive = path.join(home, 'update.tar.gz');
  execFileSync('tar', ['-czf', archive, '-C', src, 'kivoro']);
  rmSync(src, { recursive: true, force: true });
  return readFileSync(archive);
}
