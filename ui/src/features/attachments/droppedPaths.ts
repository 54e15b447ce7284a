// The paths of a drop on the shell's window: cleaned, without repeats, with the name and type
// each file is attached under.

const DROPPED_TYPES: ReadonlyArray<readonly [string[], string]> = [
  [['png'], 'image/png'],
  [['jpg', 'jpeg'], 'image/jpeg'],
  [['gif'], 'image/gif'],
  [['webp'], 'image/webp'],
  [['svg'], 'image/svg+xml'],
  [['bmp'], 'image/bmp'],
  [['mp4'], 'video/mp4'],
  [['mov'], 'video/quicktime'],
  [['webm'], 'video/webm'],
  [['mkv'], 'video/x-matroska'],
  [['avi'], 'video/x-msvideo'],
  [['mp3'], 'audio/mpeg'],
  [['wav'], 'audio/wav'],
  [['m4a'], 'audio/mp4'],
  [['flac'], 'audio/flac'],
  [['aac'], 'audio/aac'],
  [['txt'], 'text/plain'],
  [['md'], 'text/markdown'],
  [['csv'], 'text/csv'],
  [['json'], 'application/json'],
  [['pdf'], 'application/pdf'],
  [['doc'], 'application/msword'],
  [['docx'], 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
  [['xls'], 'application/vnd.ms-excel'],
  [['xlsx'], 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'],
  [['ppt'], 'application/vnd.ms-powerpoint'],
  [['pptx'], 'application/vnd.openxmlformats-officedocument.presentationml.presentation'],
  [['zip'], 'application/zip'],
];

const TYPE_OF_EXTENSION = new Map(DROPPED_TYPES.flatMap(([extensions, type]) => extensions.map((e) => [e, type] as const)));

const FILE_ADDRESS = /^file:\/\//i;
const DRIVE_AFTER_SLASH = /^\/[A-Za-z]:/;

// A "file://" address as its decoded path; any other text as it is.
function pathOf(text: string): string {
  if (!FILE_ADDRESS.test(text)) return text;
  let rest = text.slice('file://'.length);
  try {
    rest = decodeURIComponent(rest);
  } catch {
    // A broken escape is left as written.
  }
  return DRIVE_AFTER_SLASH.test(rest) ? rest.slice(1) : rest;
}

// Trimmed and decoded paths; empty ones and repeats (ignoring letter case) are skipped.
export function droppedPaths(raw: readonly unknown[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const item of raw) {
    if (typeof item !== 'string') continue;
    const path = pathOf(item.trim());
    const key = path.toLowerCase();
    if (path === '' || seen.has(key)) continue;
    seen.add(key);
    out.push(path);
  }
  return out;
}

// The last component of the path, trailing separators removed; "attachment" when there is none.
export function droppedFileName(path: string): string {
  const parts = path.replace(/[/\\]+$/, '').split(/[/\\]/);
  return parts[parts.length - 1] || 'attachment';
}

export function droppedFileType(name: string): string {
  const dot = name.lastIndexOf('.');
  const extension = dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  return TYPE_OF_EXTENSION.get(extension) ?? 'application/octet-stream';
}
