// Message text: links and inline pictures found in a chat message, as plain records. Nothing
// here produces markup; the view draws the pieces as text, links and images.

// Web addresses without a picture extension still count as pictures on these hosts.
export const PICTURE_HOSTS: readonly string[] = [
  'upload.wikimedia.org',
  'images.unsplash.com',
  'oaiusercontent.com',
  'oaidalleapiprodscus.blob.core.windows.net',
];

export const INLINE_PICTURES_PER_MESSAGE = 3;

const DATA_IMAGE = /data:image\/[a-z0-9.+-]+;base64,[a-z0-9+/=]+/gi;
const WEB_ADDRESS = /(?:https?:\/\/|www\.)[^\s<>"')\]}]+/gi;
const TRAILING = /[),.;!?]+$/;
const PICTURE_END = /\.(?:png|jpe?g|gif|webp|bmp|svg)(?:\?.*)?$/;

export function normalizeLinkUrl(address: string): string {
  const t = address.trim();
  const lower = t.toLowerCase();
  if (lower.startsWith('http://') || lower.startsWith('https://') || lower.startsWith('data:image/')) return t;
  if (lower.startsWith('www.')) return `https://${t}`;
  return t;
}

// A link opens only for http(s).
export function isWebLink(href: string): boolean {
  return /^https?:\/\//i.test(href);
}

export function maskInlineImageData(text: string): string {
  return text.replace(DATA_IMAGE, '[inline-image]');
}

interface WebAddress {
  start: number;
  // The address without its trailing punctuation.
  address: string;
}

function webAddresses(line: string): WebAddress[] {
  const found: WebAddress[] = [];
  for (const m of line.matchAll(WEB_ADDRESS)) {
    const address = m[0].replace(TRAILING, '');
    if (address !== '') found.push({ start: m.index ?? 0, address });
  }
  return found;
}

function isPictureAddress(address: string): boolean {
  const lower = address.toLowerCase();
  return PICTURE_END.test(lower) || PICTURE_HOSTS.some((host) => lower.includes(host));
}

export function extractInlineImages(text: string): string[] {
  if (!text) return [];
  const seen = new Set<string>();
  const out: string[] = [];
  const take = (address: string) => {
    const normal = normalizeLinkUrl(address);
    if (seen.has(normal) || out.length >= INLINE_PICTURES_PER_MESSAGE) return;
    seen.add(normal);
    out.push(normal);
  };
  for (const m of text.matchAll(DATA_IMAGE)) take(m[0]);
  for (const { address } of webAddresses(text)) {
    if (out.length >= INLINE_PICTURES_PER_MESSAGE) break;
    if (isPictureAddress(address)) take(address);
  }
  return out;
}

export type TextPiece = { kind: 'text'; text: string } | { kind: 'link'; text: string; href: string };

// One line as text and link pieces; trailing punctuation stays outside the link.
export function linkifyLine(line: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const { start, address } of webAddresses(line)) {
    if (start > at) pieces.push({ kind: 'text', text: line.slice(at, start) });
    pieces.push({ kind: 'link', text: address, href: normalizeLinkUrl(address) });
    at = start + address.length;
  }
  if (at < line.length || pieces.length === 0) pieces.push({ kind: 'text', text: line.slice(at) });
  return pieces;
}

export function messageLines(text: string): TextPiece[][] {
  return text.split(/\r?\n/).map(linkifyLine);
}
