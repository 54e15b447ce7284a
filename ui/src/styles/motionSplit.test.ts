import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { installMotionSplit, motionSplitCss, splitTransform, turnsLittle } from './motionSplit';

const css = readFileSync(join(__dirname, 'index.css'), 'utf8');

function sheetOf(text: string): CSSStyleSheet {
  const style = document.createElement('style');
  style.textContent = text;
  document.head.appendChild(style);
  return style.sheet as CSSStyleSheet;
}

afterEach(() => {
  document.head.innerHTML = '';
});

describe('splitTransform', () => {
  it.each([
    ['translate(-9px, -5px) rotate(2.3deg) scale(1.02)', { shift: 'translate(-9px, -5px)', turn: 'rotate(2.3deg) scale(1.02)' }],
    ['translate(0, -9px)', { shift: 'translate(0, -9px)', turn: 'none' }],
    ['rotate(360deg)', { shift: 'none', turn: 'rotate(360deg)' }],
    ['translateX(2px) translateY(3px) scale(1.1)', { shift: 'translateX(2px) translateY(3px)', turn: 'scale(1.1)' }],
    ['none', { shift: 'none', turn: 'none' }],
    ['', { shift: 'none', turn: 'none' }],
    // A translation after a rotation is turned by it: not the same motion in two halves.
    ['rotate(5deg) translate(3px, 0)', null],
    ['translate(calc(1px + 2px), 0)', null],
  ])('%s', (value, expected) => {
    expect(splitTransform(value)).toEqual(expected);
  });
});

describe('turnsLittle', () => {
  it.each([
    ['rotate(9deg) scale(1.04)', true],
    ['rotate(-10deg)', true],
    ['none', true],
    ['rotate(10.5deg)', false],
    ['rotate(180deg) scale(1.05)', false],
    ['rotate(0.05turn)', false],
    ['rotate(0.1rad)', true],
    ['rotate(var(--a))', false],
  ])('%s', (value, expected) => {
    expect(turnsLittle(value)).toBe(expected);
  });
});

describe('motionSplitCss', () => {
  it('splits every motion of the style sheet, keeping its timing and the reduced-motion rules', () => {
    const out = motionSplitCss([sheetOf(css)]);
    const rules = sheetOf(out);
    const byName = new Map<string, CSSKeyframesRule>();
    const mapped = new Map<string, CSSStyleDeclaration[]>();
    let reducedZigzag = '';
    for (const rule of Array.from(rules.cssRules)) {
      if (rule.type === 7) byName.set((rule as CSSKeyframesRule).name, rule as CSSKeyframesRule);
      if (rule.type === 1) {
        const r = rule as CSSStyleRule;
        for (const s of r.selectorText.split(',')) mapped.set(s.trim(), [...(mapped.get(s.trim()) ?? []), r.style]);
      }
      if (rule.type === 4) {
        const inner = (rule as CSSMediaRule).cssRules[0] as CSSStyleRule;
        if (inner.selectorText.split(',').some((s) => s.trim() === '.kivoro-low-power .poddo-idle-zigzag')) {
          reducedZigzag = inner.style.getPropertyValue('--kivoro-motion-shift').trim();
        }
      }
    }

    // Every motion named in the sheet has both halves, but the spin, which stays whole.
    const motions = Array.from(css.matchAll(/--kivoro-motion:\s*([\w-]+)\s/g), (m) => m[1]).filter((n) => n !== 'none');
    expect(motions.length).toBeGreaterThan(15);
    const whole = ['poddo-spin'];
    for (const name of motions) {
      expect(byName.has(`${name}--shift`), name).toBe(!whole.includes(name));
      expect(byName.has(`${name}--turn`), name).toBe(!whole.includes(name));
    }
    const spin = mapped.get('.kivoro-low-power .poddo-spin')!.at(-1)!;
    expect(spin.getPropertyValue('--kivoro-motion-shift').trim()).toBe('poddo-spin 1.35s cubic-bezier(0.35, 0.05, 0.25, 1) infinite');
    expect(spin.getPropertyValue('--kivoro-motion-turn').trim()).toBe('none');

    const frame = (name: string, key: string) =>
      (Array.from(byName.get(name)!.cssRules) as CSSKeyframeRule[]).find((f) => f.keyText === key)!.style;
    expect(frame('poddo-idle-zigzag--shift', '20%').getPropertyValue('transform')).toBe('translate(-9px, -5px)');
    expect(frame('poddo-idle-zigzag--turn', '20%').getPropertyValue('transform')).toBe('rotate(2.3deg) scale(1.02)');

    const zigzag = mapped.get('.kivoro-low-power .poddo-idle-zigzag')!.at(-1)!;
    expect(zigzag.getPropertyValue('--kivoro-motion-shift').trim()).toBe('poddo-idle-zigzag--shift 0.96s ease-in-out infinite');
    expect(zigzag.getPropertyValue('--kivoro-motion-turn').trim()).toBe('poddo-idle-zigzag--turn 0.96s ease-in-out infinite');
    // The glow box resets both, so it never takes an outer element's motion.
    expect(mapped.get('.kivoro-low-power .poddo-glow')![0].getPropertyValue('--kivoro-motion-turn').trim()).toBe('none');
    expect(reducedZigzag).toBe('none');
  });

  it('keeps a motion whole on the box when its keyframes cannot be split', () => {
    const out = motionSplitCss([
      sheetOf('.a { --kivoro-motion: odd 1s linear infinite; } @keyframes odd { 0% { transform: rotate(3deg) translate(2px, 0); } }'),
    ]);
    expect(out).not.toContain('@keyframes');
    expect(out).toContain('--kivoro-motion-shift: odd 1s linear infinite; --kivoro-motion-turn: none;');
  });

  it('adds nothing while no sheet names a motion', () => {
    sheetOf('.a { color: red; }');
    expect(installMotionSplit(document)).toBe(false);
    expect(document.querySelector('style[data-kivoro-motion-split]')).toBeNull();
  });
});
