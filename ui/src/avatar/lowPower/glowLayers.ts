// The low-power glow: the glow's two drop-shadow pairs (its rest and its peak), drawn once into
// two canvases from a still copy of the pet, with the style sheet's own blurs and colours.
// The style sheet then only fades the two layers, so no frame computes a blur. The pet's own
// saturation and brightness are a colour matrix inside its drawing (glowTone), set on the
// animation clock's tick from where the glow layers are in their cycle.
import { easeInOut } from '../../types/easing';

// The colour matrix of CSS saturate(amount) brightness(bright), as feColorMatrix values.
export function toneMatrix(amount: number, bright = 1): string {
  const s = amount;
  const rows = [
    [0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s],
    [0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s],
    [0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s],
  ];
  const fmt = (x: number) => String(Math.round(x * bright * 1e6) / 1e6);
  return [...rows.map((r) => [...r.map(fmt), '0', '0'].join(' ')), '0 0 0 1 0'].join(' ');
}


// Steps of the tone between rest and peak: a change of tone draws the whole pet again, and a
// step of 1/12 (about 1 % saturation) does not show.
export const GLOW_TONE_STEPS = 12;

// The glow keyframes of the style sheet (poddo-glow, styles/index.css) at rest (0 %) and at the
// peak (50 %): the saturation times the glow strength, the peak's brightness times it too (the
// rest keeps brightness(1)), and the two drop-shadows: one offset down with the glow's own blur,
// one around with a fixed blur.
const GLOW_KEYFRAMES = {
  rest: { saturate: 1.08, brightness: 1, dy: 8, aroundBlur: 14 },
  peak: { saturate: 1.24, brightness: 1.02, dy: 12, aroundBlur: 22 },
} as const;

// The pet's tone at a point of the glow's cycle (0..1): saturate and brightness of the glow
// keyframes (rest at 0 and 1, peak at 0.5, eased per half), in GLOW_TONE_STEPS steps.
export function glowTone(progress: number, strength: number): string {
  const { rest, peak } = GLOW_KEYFRAMES;
  const p = Math.min(1, Math.max(0, progress));
  const e = Math.round(easeInOut(p < 0.5 ? p / 0.5 : (1 - p) / 0.5) * GLOW_TONE_STEPS) / GLOW_TONE_STEPS;
  return toneMatrix(
    rest.saturate * strength + (peak.saturate - rest.saturate) * strength * e,
    rest.brightness + (peak.brightness * strength - rest.brightness) * e,
  );
}

// Room around the box for the shadows' blur, in CSS pixels.
export const GLOW_PAD = 72;

export interface GlowVars {
  glowA: string;
  glowB: string;
  blurA: string;
  blurB: string;
}

// One drop-shadow of the glow keyframes, in CSS pixels.
export interface GlowShadow {
  dy: number;
  blur: number;
  color: string;
}

// The drop shadows of the glow keyframes at 0 % and at 50 %, in the order they are applied,
// without their saturation and brightness (the pet's own layer carries those).
export function glowShadows(v: GlowVars): [GlowShadow[], GlowShadow[]] {
  const px = (length: string) => Number.parseFloat(length) || 0;
  const { rest, peak } = GLOW_KEYFRAMES;
  return [
    [
      { dy: rest.dy, blur: px(v.blurA), color: v.glowA },
      { dy: 0, blur: rest.aroundBlur, color: v.glowA },
    ],
    [
      { dy: peak.dy, blur: px(v.blurB), color: v.glowB },
      { dy: 0, blur: peak.aroundBlur, color: v.glowB },
    ],
  ];
}

export function glowVarsOf(box: Element): GlowVars {
  const style = getComputedStyle(box);
  const read = (name: string) => style.getPropertyValue(name).trim();
  return {
    glowA: read('--kivoro-glow-a'),
    glowB: read('--kivoro-glow-b'),
    blurA: read('--kivoro-glow-blur-a'),
    blurB: read('--kivoro-glow-blur-b'),
  };
}

// The pet's drawing as a stand-alone image `edge + 2 * pad` wide, placed as in the box. Without
// the page's style sheet its ears stand upright: their angle changes with the emotion and moves
// all the time, and under the glow's blur it does not show, so one drawing serves every angle.
function stillCopy(svg: SVGSVGElement, edge: number, pad: number): string {
  const copy = svg.cloneNode(true) as SVGSVGElement;
  const vb = svg.viewBox.baseVal;
  // The drawing keeps its aspect ratio, centred in the square box.
  const k = Math.min(edge / vb.width, edge / vb.height);
  const x0 = vb.x - ((edge - vb.width * k) / 2 + pad) / k;
  const y0 = vb.y - ((edge - vb.height * k) / 2 + pad) / k;
  const side = edge + 2 * pad;
  copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  copy.setAttribute('viewBox', `${x0} ${y0} ${side / k} ${side / k}`);
  copy.setAttribute('width', String(side));
  copy.setAttribute('height', String(side));
  copy.removeAttribute('style');
  return new XMLSerializer().serializeToString(copy);
}

async function loadImage(svgText: string): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(new Blob([svgText], { type: 'image/svg+xml' }));
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    return img;
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Sizes `canvas` to `side` CSS pixels (cleared) and returns its context drawing in CSS pixels.
function sizedContext(canvas: HTMLCanvasElement, side: number, dpr: number): CanvasRenderingContext2D | null {
  canvas.width = Math.round(side * dpr);
  canvas.height = Math.round(side * dpr);
  const ctx = canvas.getContext('2d');
  ctx?.setTransform(dpr, 0, 0, dpr, 0, 0);
  return ctx;
}

function canvasOf(side: number, dpr: number): [HTMLCanvasElement, CanvasRenderingContext2D] | null {
  const canvas = document.createElement('canvas');
  const ctx = sizedContext(canvas, side, dpr);
  return ctx ? [canvas, ctx] : null;
}

// Draws only the shadow of `source`: the source itself lands far outside the canvas and its
// shadow is offset back in (shadow offsets and blur are in device pixels). A canvas shadow blurs
// half as wide as a drop-shadow filter of the same length: twice the length draws the same.
function castShadow(ctx: CanvasRenderingContext2D, source: CanvasImageSource, side: number, shadow: GlowShadow, dpr: number): void {
  const far = 4 * side;
  ctx.save();
  ctx.shadowColor = shadow.color;
  ctx.shadowBlur = 2 * shadow.blur * dpr;
  ctx.shadowOffsetX = far * dpr;
  ctx.shadowOffsetY = shadow.dy * dpr;
  ctx.drawImage(source, -far, 0, side, side);
  ctx.restore();
}

// A new canvas holding what a chain of drop-shadows draws under `img`: each shadow is cast by the
// image with the shadows before it, and lies under them. With the image drawn over this layer
// the result is the filter chain's, also where the image is partly transparent.
function drawShadows(img: HTMLImageElement, side: number, shadows: readonly GlowShadow[], dpr: number): HTMLCanvasElement | null {
  // Scratch canvases give their pixels back at once rather than when they are collected.
  const scratch: HTMLCanvasElement[] = [];
  let below: HTMLCanvasElement | null = null;
  for (const shadow of shadows) {
    let caster: CanvasImageSource = img;
    if (below) {
      const both = canvasOf(side, dpr);
      if (!both) break;
      scratch.push(both[0]);
      both[1].drawImage(below, 0, 0, side, side);
      both[1].drawImage(img, 0, 0, side, side);
      caster = both[0];
    }
    const next = canvasOf(side, dpr);
    if (!next) break;
    castShadow(next[1], caster, side, shadow, dpr);
    if (below) {
      next[1].drawImage(below, 0, 0, side, side);
      scratch.push(below);
    }
    below = next[0];
  }
  scratch.forEach(release);
  return below;
}

// Gives a canvas's pixels back.
function release(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

export type GlowLayerPair = readonly [HTMLCanvasElement, HTMLCanvasElement];

// The rest and peak layers for the box's current drawing, as two new canvases; null when they
// could not be drawn.
export async function drawGlowLayers(box: HTMLElement, svg: SVGSVGElement, edge: number, pad: number = GLOW_PAD): Promise<GlowLayerPair | null> {
  const side = edge + 2 * pad;
  let img: HTMLImageElement;
  try {
    img = await loadImage(stillCopy(svg, edge, pad));
  } catch (error) {
    console.error('Failed to draw the glow', error);
    return null;
  }
  const dpr = window.devicePixelRatio || 1;
  const [rest, peak] = glowShadows(glowVarsOf(box));
  const layers = [drawShadows(img, side, rest, dpr), drawShadows(img, side, peak, dpr)];
  if (layers[0] && layers[1]) return [layers[0], layers[1]];
  layers.forEach((c) => c && release(c));
  return null;
}

// Copies a drawn pair into the box's layer canvases.
export function showGlowLayers(into: GlowLayerPair, drawn: GlowLayerPair): void {
  into.forEach((canvas, i) => {
    canvas.width = drawn[i].width;
    canvas.height = drawn[i].height;
    canvas.getContext('2d')?.drawImage(drawn[i], 0, 0);
  });
}

// Drawn pairs by what they show, newest last. A performance changes the pet's emotion several
// times a second among a few, and drawing a pair costs more than everything else in a frame.
export interface GlowCache {
  pairs: Map<string, GlowLayerPair>;
  limit: number;
}

export const GLOW_CACHE_PAIRS = 8;

export function newGlowCache(limit: number = GLOW_CACHE_PAIRS): GlowCache {
  return { pairs: new Map(), limit };
}

// The pair kept for `key`, made the newest.
export function takeGlow(cache: GlowCache, key: string): GlowLayerPair | undefined {
  const pair = cache.pairs.get(key);
  if (pair) {
    cache.pairs.delete(key);
    cache.pairs.set(key, pair);
  }
  return pair;
}

// Keeps `pair` for `key`, giving back the oldest pairs beyond the limit.
export function keepGlow(cache: GlowCache, key: string, pair: GlowLayerPair): void {
  const old = cache.pairs.get(key);
  if (old && old !== pair) old.forEach(release);
  cache.pairs.delete(key);
  cache.pairs.set(key, pair);
  for (const [oldest, kept] of cache.pairs) {
    if (cache.pairs.size <= cache.limit) break;
    cache.pairs.delete(oldest);
    kept.forEach(release);
  }
}

export function clearGlow(cache: GlowCache): void {
  for (const pair of cache.pairs.values()) pair.forEach(release);
  cache.pairs.clear();
}
