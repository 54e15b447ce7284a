// Draws public/kivoro-logo.png: a 128x128 RGBA pet face, 4x4 supersampled.
// Usage: node scripts/draw-logo.mjs [out.png]
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 128;
const SUB = 4;

const hex = (h, a = 1) => [
  parseInt(h.slice(1, 3), 16),
  parseInt(h.slice(3, 5), 16),
  parseInt(h.slice(5, 7), 16),
  a,
];

// Signed distances: negative inside.
const ellipse = (cx, cy, rx, ry) => (x, y) =>
  (Math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * Math.min(rx, ry);
const circle = (cx, cy, r) => ellipse(cx, cy, r, r);
const grow = (sdf, d) => (x, y) => sdf(x, y) - d;

function polygon(pts) {
  return (x, y) => {
    let best = Infinity;
    let inside = false;
    for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
      const [ax, ay] = pts[j];
      const [bx, by] = pts[i];
      const ex = bx - ax;
      const ey = by - ay;
      const t = Math.max(0, Math.min(1, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)));
      best = Math.min(best, Math.hypot(x - ax - t * ex, y - ay - t * ey));
      if (ay > y !== by > y && x < ((bx - ax) * (y - ay)) / (by - ay) + ax) inside = !inside;
    }
    return inside ? -best : best;
  };
}

// A stroked arc below its centre, as in a cat's mouth.
const lowerArc = (cx, cy, r, w) => (x, y) =>
  y < cy ? Infinity : Math.abs(Math.hypot(x - cx, y - cy) - r) - w / 2;

const earL = grow(polygon([[22, 50], [32, 12], [58, 32]]), 3);
const earR = grow(polygon([[106, 50], [96, 12], [70, 32]]), 3);
const face = ellipse(64, 70, 50, 45);

const OUTLINE = hex('#6b3a22');
const FUR = hex('#f8a45c');
const FUR_DARK = hex('#e98440');

// Painted in order, each over the previous.
const layers = [
  { sdf: grow(earL, 3), color: OUTLINE },
  { sdf: grow(earR, 3), color: OUTLINE },
  { sdf: earL, color: FUR_DARK },
  { sdf: earR, color: FUR_DARK },
  { sdf: polygon([[29, 40], [34, 20], [47, 32]]), color: hex('#ffb3b8') },
  { sdf: polygon([[99, 40], [94, 20], [81, 32]]), color: hex('#ffb3b8') },
  { sdf: grow(face, 3), color: OUTLINE },
  { sdf: face, color: FUR, shade: true },
  { sdf: ellipse(64, 88, 25, 16), color: hex('#fff1de') },
  { sdf: ellipse(31, 83, 8, 5), color: hex('#ff8a9a', 0.55) },
  { sdf: ellipse(97, 83, 8, 5), color: hex('#ff8a9a', 0.55) },
  { sdf: ellipse(44, 66, 7, 9), color: hex('#2b2233') },
  { sdf: ellipse(84, 66, 7, 9), color: hex('#2b2233') },
  { sdf: circle(46.5, 62.5, 2.6), color: hex('#ffffff') },
  { sdf: circle(86.5, 62.5, 2.6), color: hex('#ffffff') },
  { sdf: ellipse(64, 80, 4.2, 3), color: hex('#4a2a2a') },
  { sdf: lowerArc(58, 84, 6, 2.4), color: hex('#4a2a2a') },
  { sdf: lowerArc(70, 84, 6, 2.4), color: hex('#4a2a2a') },
];

// Light from the upper left on the face.
function shaded([r, g, b, a], x, y) {
  const d = Math.hypot(x - 50, y - 50) / 80;
  const k = 1.12 - 0.28 * Math.min(1, d);
  return [Math.min(255, r * k), Math.min(255, g * k), Math.min(255, b * k), a];
}

function sample(x, y) {
  let out = [0, 0, 0, 0]; // premultiplied
  for (const layer of layers) {
    if (layer.sdf(x, y) >= 0) continue;
    const [r, g, b, a] = layer.shade ? shaded(layer.color, x, y) : layer.color;
    out = [r * a + out[0] * (1 - a), g * a + out[1] * (1 - a), b * a + out[2] * (1 - a), a + out[3] * (1 - a)];
  }
  return out;
}

const raw = Buffer.alloc((SIZE * 4 + 1) * SIZE);
for (let py = 0; py < SIZE; py++) {
  const row = py * (SIZE * 4 + 1);
  raw[row] = 0;
  for (let px = 0; px < SIZE; px++) {
    const acc = [0, 0, 0, 0];
    for (let sy = 0; sy < SUB; sy++) {
      for (let sx = 0; sx < SUB; sx++) {
        const s = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB);
        for (let k = 0; k < 4; k++) acc[k] += s[k];
      }
    }
    const n = SUB * SUB;
    const alpha = acc[3] / n;
    const o = row + 1 + px * 4;
    for (let k = 0; k < 3; k++) raw[o + k] = alpha > 0 ? Math.round(acc[k] / n / alpha) : 0;
    raw[o + 3] = Math.round(alpha * 255);
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr[8] = 8; // bit depth
ihdr[9] = 6; // RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);

const out = process.argv[2] ?? new URL('../public/kivoro-logo.png', import.meta.url);
writeFileSync(out, png);
