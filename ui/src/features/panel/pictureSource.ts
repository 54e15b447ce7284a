// Which picture addresses a message may load. A picture loads by itself once the message is in
// view, so it must never reach a service on this machine or the local network: only https
// addresses of public hosts and data addresses of raster pictures. A vector picture is refused
// even inline: one small SVG whose elements reuse each other takes the renderer's memory.

// The data address's own type is the text between "data:" and its first ";" or ",".
const DATA_ADDRESS = /^data:([^;,]*)[;,]/i;
const RASTER_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'];
// A data picture is kept whole up to this many characters.
export const MAX_DATA_PICTURE_CHARS = 16 * 1024 * 1024;

function ipv4Parts(host: string): number[] | null {
  const parts = host.split('.');
  if (parts.length !== 4 || !parts.every((p) => /^\d{1,3}$/.test(p))) return null;
  const nums = parts.map(Number);
  return nums.every((n) => n <= 255) ? nums : null;
}

// this network (0.0.0.0 and its block), loopback, private, link-local, the carrier-grade NAT
// block 100.64/10 and the benchmarking block 198.18/15
function isLocalIpv4([a, b]: number[]): boolean {
  return (
    a === 0 ||
    a === 127 ||
    a === 10 ||
    (a === 172 && b >= 16 && b <= 31) ||
    (a === 192 && b === 168) ||
    (a === 169 && b === 254) ||
    (a === 100 && b >= 64 && b <= 127) ||
    (a === 198 && (b === 18 || b === 19))
  );
}

// The eight 16-bit groups of an IPv6 literal (brackets removed), or null.
function ipv6Groups(literal: string): number[] | null {
  let text = literal.toLowerCase();
  const tail: number[] = [];
  const lastColon = text.lastIndexOf(':');
  const v4 = ipv4Parts(text.slice(lastColon + 1));
  if (v4) {
    tail.push((v4[0] << 8) | v4[1], (v4[2] << 8) | v4[3]);
    text = `${text.slice(0, lastColon + 1)}0`;
  }
  const halves = text.split('::');
  if (halves.length > 2) return null;
  const read = (s: string) => (s === '' ? [] : s.split(':'));
  const head = read(halves[0]);
  const rest = halves.length === 2 ? read(halves[1]) : [];
  const fill = 8 - head.length - rest.length;
  if ((halves.length === 2 && fill < 1) || (halves.length === 1 && fill !== 0)) return null;
  const words = [...head, ...Array<string>(halves.length === 2 ? fill : 0).fill('0'), ...rest];
  if (!words.every((w) => /^[0-9a-f]{1,4}$/.test(w))) return null;
  const groups = words.map((w) => parseInt(w, 16));
  if (v4) groups.splice(6, 2, ...tail);
  return groups;
}

function isLocalIpv6(g: number[]): boolean {
  const zeroHead = g.slice(0, 5).every((x) => x === 0);
  // unspecified, loopback and the IPv4-mapped / IPv4-compatible forms
  if (zeroHead && (g[5] === 0 || g[5] === 0xffff)) {
    if (g[5] === 0 && g[6] === 0) return true;
    return isLocalIpv4([g[6] >> 8, g[6] & 0xff, g[7] >> 8, g[7] & 0xff]);
  }
  return (g[0] & 0xfe00) === 0xfc00 || (g[0] & 0xffc0) === 0xfe80;
}

// True for localhost names and literal loopback, private or link-local addresses.
export function isLocalHost(hostname: string): boolean {
  const host = hostname.toLowerCase().replace(/\.+$/, '');
  if (host === '' || host === 'localhost' || host.endsWith('.localhost')) return true;
  if (host.startsWith('[') && host.endsWith(']')) {
    const groups = ipv6Groups(host.slice(1, -1));
    return groups === null || isLocalIpv6(groups);
  }
  const v4 = ipv4Parts(host);
  return v4 !== null && isLocalIpv4(v4);
}

// A picture shows only from a raster data address or an https address of a public host. The
// address parser turns the other spellings of an IPv4 address (hex, octal, a single number)
// into the dotted form first.
export function isPictureSource(src: string): boolean {
  const address = src.trim();
  const data = DATA_ADDRESS.exec(address);
  if (data) return address.length <= MAX_DATA_PICTURE_CHARS && RASTER_TYPES.includes(data[1].trim().toLowerCase());
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  return url.protocol === 'https:' && !isLocalHost(url.hostname);
}
