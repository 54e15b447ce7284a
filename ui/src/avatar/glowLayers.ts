// The low-power glow: the glow's two drop-shadow pairs (its rest and its peak), drawn once into
// two canvases from a still copy of the pet, with the style sheet's own filter texts and colours.
// The style sheet then only fades the two layers, so no frame computes a blur. The pet's own
// saturation and brightness are a colour matrix inside its drawing (glowTone), set on the
// animation clock's tick from where the glow layers are in their cycle.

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

// CSS ease-in-out, cubic-bezier(0.42, 0, 0.58, 1), at x in 0..1.
export function easeInOut(x: number): number {
  const bezier = (t: number, p1: number, p2: number) => 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 30; i++) {
    const mid = (lo + hi) / 2;
    if (bezier(mid, 0.42, 0.58) < x) lo = mid;
    else hi = mid;
  }
  return bezier((lo + hi) / 2, 0, 1);
}

// Steps of the tone between rest and peak: a change of tone draws the whole pet again, and a
// step of 1/12 (about 1 % saturation) does not show.
export const GLOW_TONE_STEPS = 12;

// The pet's tone at a point of the glow's cycle (0..1): saturate and brightness of the glow
// keyframes (rest at 0 and 1, peak at 0.5, eased per half), in GLOW_TONE_STEPS steps.
export function glowTone(progress: number, strength: number): string {
  const p = Math.min(1, Math.max(0, progress));
  const e = Math.round(easeInOut(p < 0.5 ? p / 0.5 : (1 - p) / 0.5) * GLOW_TONE_STEPS) / GLOW_TONE_STEPS;
  return toneMatrix(1.08 * strength + (1.24 - 1.08) * strength * e, 1 + (1.02 * strength - 1) * e);
}

// Room around the box for the shadows' blur, in CSS pixels.
export const GLOW_PAD = 72;

export interface GlowVars {
  glowA: string;
  glowB: string;
  blurA: string;
  blurB: string;
}

// The filters of the glow keyframes at 0 % and at 50 %, without their saturation and brightness
// (the pet's own layer carries those).
export function glowFilters(v: GlowVars): [string, string] {
  return [
    `drop-shadow(0 8px ${v.blurA} ${v.glowA}) drop-shadow(0 0 14px ${v.glowA})`,
    `drop-shadow(0 12px ${v.blurB} ${v.glowB}) drop-shadow(0 0 22px ${v.glowB})`,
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

// The ears' resting angle lives in the page's style sheet; the copy carries it itself.
const STILL_STYLE = '.poddo-ear{transform-box:view-box;transform:rotate(var(--kivoro-ear-base-angle,0deg))}';

// The pet's drawing as a stand-alone image `edge + 2 * pad` wide, placed as in the box.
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
  const style = document.createElementNS('http://www.w3.org/2000/svg', 'style');
  style.textContent = STILL_STYLE;
  copy.prepend(style);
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

// Draws the shadow of `img` under `filter` and cuts the pet itself out, leaving the glow.
function drawShadow(canvas: HTMLCanvasElement, img: HTMLImageElement, side: number, filter: string): void {
  const dpr = window.devicePixelRatio || 1;
  canvas.width = Math.round(side * dpr);
  canvas.height = Math.round(side * dpr);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, side, side);
  ctx.filter = filter;
  ctx.drawImage(img, 0, 0, side, side);
  ctx.filter = 'none';
  ctx.globalCompositeOperation = 'destination-out';
  ctx.drawImage(img, 0, 0, side, side);
  ctx.globalCompositeOperation = 'source-over';
}

// Draws both layers for the box's current drawing; false when the copy could not be made.
export async function drawGlowLayers(
  box: HTMLElement,
  svg: SVGSVGElement,
  layers: readonly [HTMLCanvasElement, HTMLCanvasElement],
  edge: number,
  pad: number = GLOW_PAD,
): Promise<boolean> {
  const side = edge + 2 * pad;
  let img: HTMLImageElement;
  try {
    img = await loadImage(stillCopy(svg, edge, pad));
  } catch (error) {
    console.error('Failed to draw the glow', error);
    return false;
  }
  const [rest, peak] = glowFilters(glowVarsOf(box));
  drawShadow(layers[0], img, side, rest);
  drawShadow(layers[1], img, side, peak);
  return true;
}
