// Low power: a motion that turns or scales the whole avatar box makes every frame resample the
// glow layers it carries, which in software compositing costs several times more than moving
// them. On that path each motion of the style sheet is split in two keyframe sets made from its
// own keyframes: the translations move the box (glow layers and drawing together), the rotations
// and scales turn the drawing only. The drawing moves exactly as before (a transform list that
// starts with its translations is that translation after the rest, about the same origin); the
// glow follows its translation.
//
// Each rule that names a motion in --kivoro-motion gets, under the low-power class, the two
// halves in --kivoro-motion-shift and --kivoro-motion-turn (the style sheet uses them there).
import { LOW_POWER_CLASS } from './animationClock';
import { transformFunctions } from './transformList';

const SHIFT_SUFFIX = '--shift';
const TURN_SUFFIX = '--turn';

const TRANSLATIONS = new Set(['translate', 'translatex', 'translatey', 'translatez', 'translate3d']);

// A transform list as its translations and the rest; null when a translation follows another
// function (the list is then not that translation after the rest).
// Only plain functions are split: one with a nested function in it (calc(), var()) is not.
export function splitTransform(value: string): { shift: string; turn: string } | null {
  const functions = transformFunctions(value);
  if (!functions || functions.some((fn) => fn.args.includes('('))) return null;
  const shift: string[] = [];
  const turn: string[] = [];
  for (const fn of functions) {
    if (TRANSLATIONS.has(fn.name)) {
      if (turn.length > 0) return null;
      shift.push(fn.text);
    } else {
      turn.push(fn.text);
    }
  }
  return { shift: shift.join(' ') || 'none', turn: turn.join(' ') || 'none' };
}

interface KeyframeText {
  key: string;
  transform: string;
  // Other declarations of the keyframe ("name: value"), kept with the translation half.
  rest: readonly string[];
  timing: string;
}

// A motion that turns further than this (a spin) stays whole: its glow turns with the drawing,
// whose outline it follows. Smaller turns do not show in the blurred glow.
export const SPLIT_MAX_TURN_DEG = 10;

const DEGREES_PER: Readonly<Record<string, number>> = { deg: 1, turn: 360, rad: 180 / Math.PI, grad: 0.9 };

// Whether every rotation of a transform list stays within SPLIT_MAX_TURN_DEG.
export function turnsLittle(value: string): boolean {
  for (const fn of value.match(/rotate[a-zA-Z]*\([^)]*\)/gi) ?? []) {
    const m = /^rotatez?\(\s*(-?[\d.]+)(deg|turn|rad|grad)\s*\)$/i.exec(fn);
    if (!m) return false;
    if (Math.abs(Number(m[1]) * DEGREES_PER[m[2].toLowerCase()]) > SPLIT_MAX_TURN_DEG) return false;
  }
  return true;
}

// The two halves of one @keyframes rule, or null when one of its transforms cannot be split or
// turns far.
function splitKeyframes(name: string, frames: readonly KeyframeText[]): string | null {
  const shift: string[] = [];
  const turn: string[] = [];
  for (const frame of frames) {
    const parts = splitTransform(frame.transform);
    if (!parts || !turnsLittle(parts.turn)) return null;
    const timing = frame.timing ? ` animation-timing-function: ${frame.timing};` : '';
    const rest = frame.rest.map((d) => ` ${d};`).join('');
    shift.push(`${frame.key} { transform: ${parts.shift};${rest}${timing} }`);
    turn.push(`${frame.key} { transform: ${parts.turn};${timing} }`);
  }
  return `@keyframes ${name}${SHIFT_SUFFIX} { ${shift.join(' ')} }\n@keyframes ${name}${TURN_SUFFIX} { ${turn.join(' ')} }`;
}

// The keyframes name of a --kivoro-motion value ("name duration easing ..." or "none").
const motionName = (value: string) => value.trim().split(/\s+/)[0] ?? '';

// The low-power halves of one --kivoro-motion value.
function motionHalves(value: string, splittable: ReadonlySet<string>): { shift: string; turn: string } {
  const text = value.trim();
  const name = motionName(text);
  if (!splittable.has(name)) return { shift: text || 'none', turn: 'none' };
  const rest = text.slice(name.length);
  return { shift: `${name}${SHIFT_SUFFIX}${rest}`, turn: `${name}${TURN_SUFFIX}${rest}` };
}

function keyframesOf(rule: CSSKeyframesRule): KeyframeText[] {
  const frames: KeyframeText[] = [];
  for (const frame of Array.from(rule.cssRules) as CSSKeyframeRule[]) {
    const rest: string[] = [];
    for (const property of Array.from(frame.style)) {
      if (property === 'transform' || property === 'animation-timing-function') continue;
      rest.push(`${property}: ${frame.style.getPropertyValue(property)}`);
    }
    frames.push({
      key: frame.keyText,
      transform: frame.style.getPropertyValue('transform'),
      rest,
      timing: frame.style.getPropertyValue('animation-timing-function'),
    });
  }
  return frames;
}

interface MotionRule {
  selector: string;
  value: string;
  media: string | null;
}

// CSSRule types (by number: not every DOM names the rule classes).
const STYLE_RULE = 1;
const MEDIA_RULE = 4;
const KEYFRAMES_RULE = 7;

function collect(rules: CSSRuleList, media: string | null, keyframes: Map<string, CSSKeyframesRule>, motions: MotionRule[]): void {
  for (const rule of Array.from(rules)) {
    if (rule.type === KEYFRAMES_RULE) {
      const frames = rule as CSSKeyframesRule;
      keyframes.set(frames.name, frames);
    } else if (rule.type === MEDIA_RULE) {
      const block = rule as CSSMediaRule;
      collect(block.cssRules, block.media.mediaText, keyframes, motions);
    } else if (rule.type === STYLE_RULE) {
      const style = rule as CSSStyleRule;
      const value = style.style.getPropertyValue('--kivoro-motion');
      if (value.trim() !== '') motions.push({ selector: style.selectorText, value, media });
    }
  }
}

const underLowPower = (selector: string) =>
  selector
    .split(',')
    .map((s) => `.${LOW_POWER_CLASS} ${s.trim()}`)
    .join(', ');

// The low-power style text for the given style sheets ('' when they name no motion).
export function motionSplitCss(sheets: Iterable<CSSStyleSheet>): string {
  const keyframes = new Map<string, CSSKeyframesRule>();
  const motions: MotionRule[] = [];
  for (const sheet of sheets) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue; // a sheet the page may not read
    }
    collect(rules, null, keyframes, motions);
  }
  const used = new Set(motions.map((m) => motionName(m.value)));
  const out: string[] = [];
  const splittable = new Set<string>();
  for (const name of used) {
    const rule = keyframes.get(name);
    const text = rule ? splitKeyframes(name, keyframesOf(rule)) : null;
    if (text) {
      splittable.add(name);
      out.push(text);
    }
  }
  for (const motion of motions) {
    const { shift, turn } = motionHalves(motion.value, splittable);
    const rule = `${underLowPower(motion.selector)} { --kivoro-motion-shift: ${shift}; --kivoro-motion-turn: ${turn}; }`;
    out.push(motion.media === null ? rule : `@media ${motion.media} { ${rule} }`);
  }
  return motions.length > 0 ? out.join('\n') : '';
}

// Adds the low-power halves of the page's motions as a style sheet of their own; false when
// the page's style sheets name no motion yet. A constructed sheet where the document takes one
// (the app's page allows no inline style element), else a style element.
export function installMotionSplit(doc: Document = document): boolean {
  const css = motionSplitCss(Array.from(doc.styleSheets));
  if (css === '') return false;
  const view = doc.defaultView as (Window & typeof globalThis) | null;
  if (view && 'adoptedStyleSheets' in doc && typeof view.CSSStyleSheet.prototype.replaceSync === 'function') {
    const sheet = new view.CSSStyleSheet();
    sheet.replaceSync(css);
    doc.adoptedStyleSheets = [...doc.adoptedStyleSheets, sheet];
    return true;
  }
  const style = doc.createElement('style');
  style.dataset.kivoroMotionSplit = '';
  style.textContent = css;
  doc.head.appendChild(style);
  return true;
}
