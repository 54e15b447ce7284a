import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CompanionAvatar } from '../CompanionAvatar';
import { easeInOut } from '../../types/easing';
import { clearGlow, GLOW_PAD, type GlowLayerPair, glowShadows, glowTone, keepGlow, newGlowCache, takeGlow, toneMatrix } from './glowLayers';
import { describeAvatar } from '../avatarModel';
import { avatarMotionSet } from '../motion';
import { RenderPathContext, type RenderPath } from '../renderPath';
import { UI_EMOTIONS } from '../../types/emotions';
import { newTestRoot, type TestRoot } from '../../testing/render';

let view: TestRoot;

beforeEach(() => {
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
});

function renderIn(path: RenderPath, emotion = 'idle') {
  act(() => {
    view.root.render(
      <RenderPathContext.Provider value={path}>
        <CompanionAvatar emotion={emotion} size={176} />
      </RenderPathContext.Provider>,
    );
  });
  return view.container.querySelector('.poddo-glow') as HTMLElement;
}

describe('the glow of the low-power path', () => {
  it('takes the rest and peak drop shadows of the glow keyframes, without saturation', () => {
    expect(glowShadows({ glowA: '#38bdf847', glowB: '#3b82f66b', blurA: '22px', blurB: '34px' })).toEqual([
      [
        { dy: 8, blur: 22, color: '#38bdf847' },
        { dy: 0, blur: 14, color: '#38bdf847' },
      ],
      [
        { dy: 12, blur: 34, color: '#3b82f66b' },
        { dy: 0, blur: 22, color: '#3b82f66b' },
      ],
    ]);
  });

  it('gives the pet the tone of the glow keyframes: rest at the ends, peak half way, eased alike both ways', () => {
    expect([easeInOut(0), easeInOut(0.5), easeInOut(1)].map((x) => Math.round(x * 1e6) / 1e6)).toEqual([0, 0.5, 1]);
    expect(easeInOut(0.25)).toBeCloseTo(0.129, 3); // cubic-bezier(0.42, 0, 0.58, 1)
    expect(glowTone(0, 1.1)).toBe(toneMatrix(1.08 * 1.1));
    expect(glowTone(1, 1.1)).toBe(toneMatrix(1.08 * 1.1));
    expect(glowTone(0.5, 1.1)).toBe(toneMatrix(1.24 * 1.1, 1.02 * 1.1));
    expect(glowTone(0.2, 1)).toBe(glowTone(0.8, 1));
    expect(toneMatrix(1)).toBe('1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0');
  });

  it('puts two still layers under the drawing in low power and none in the full path', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {}); // jsdom draws no images
    const low = renderIn('low-power');
    const layers = [...low.children].filter((el) => el.tagName === 'CANVAS') as HTMLCanvasElement[];
    expect(layers.map((el) => el.className)).toEqual(['kivoro-glow-layer kivoro-glow-rest', 'kivoro-glow-layer kivoro-glow-peak']);
    // The drawing sits in the layer that takes an outer element's turn.
    expect(low.lastElementChild?.className).toBe('kivoro-outer-turn');
    expect(low.lastElementChild?.firstElementChild?.tagName.toLowerCase()).toBe('svg');
    expect(layers[0].style.left).toBe(`${-GLOW_PAD}px`);
    expect(layers[0].style.width).toBe(`${176 + 2 * GLOW_PAD}px`);

    const full = renderIn('full');
    expect(full.querySelector('canvas')).toBeNull();
  });

  it('draws the layers again for a new glow colour, not for a new angle of the ears', () => {
    // Each drawing of the layers fails in jsdom, and says so.
    const draws = vi.spyOn(console, 'error').mockImplementation(() => {});
    const looks = UI_EMOTIONS.map((emotion) => {
      const model = describeAvatar({ emotion, activityState: 'idle', evolution: null, variant: avatarMotionSet(emotion, 0)[0] });
      return { emotion, lamp: model.lamp.mode, ears: `${model.ears.leftAngle} ${model.ears.rightAngle}` };
    });
    const a = looks.find((l) => looks.some((m) => m.lamp === l.lamp && m.ears !== l.ears))!;
    const sameGlow = looks.find((m) => m.lamp === a.lamp && m.ears !== a.ears)!;
    const otherGlow = looks.find((m) => m.lamp !== a.lamp)!;
    renderIn('low-power', a.emotion);
    const first = draws.mock.calls.length;
    expect(first).toBeGreaterThan(0);
    renderIn('low-power', sameGlow.emotion);
    expect(draws.mock.calls.length).toBe(first);
    renderIn('low-power', otherGlow.emotion);
    expect(draws.mock.calls.length).toBeGreaterThan(first);
  });
});

describe('the kept glow layers', () => {
  const pair = (): GlowLayerPair => {
    const make = () => Object.assign(document.createElement('canvas'), { width: 332, height: 332 });
    return [make(), make()];
  };
  const released = (p: GlowLayerPair) => p.every((c) => c.width === 0 && c.height === 0);

  it('keeps the pairs used last and gives back the pixels of those it drops', () => {
    const cache = newGlowCache(2);
    const [a, b, c] = [pair(), pair(), pair()];
    keepGlow(cache, 'a', a);
    keepGlow(cache, 'b', b);
    expect(takeGlow(cache, 'a')).toBe(a); // now the newest
    keepGlow(cache, 'c', c);
    expect([...cache.pairs.keys()]).toEqual(['a', 'c']);
    expect(released(b)).toBe(true);
    expect(released(a) || released(c)).toBe(false);
    expect(takeGlow(cache, 'b')).toBeUndefined();

    const again = pair();
    keepGlow(cache, 'a', again); // drawn again for the same key: the old pair goes
    expect(released(a)).toBe(true);
    clearGlow(cache);
    expect(cache.pairs.size).toBe(0);
    expect(released(again) && released(c)).toBe(true);
  });
});

const css = readFileSync(join(__dirname, '../../styles/index.css'), 'utf8');

// The filter of each keyframe of the glow, by its key.
function glowKeyframeFilters(): Map<string, string> {
  const block = /@keyframes poddo-glow \{([\s\S]*?)\n\}/.exec(css)![1];
  const frames = block.matchAll(/([\d%,\s]+)\{[^}]*?filter:\s*([^;]+);/g);
  return new Map(Array.from(frames, (m) => [m[1].replace(/\s+/g, ' ').trim(), m[2].replace(/\s+/g, ' ')]));
}

// A keyframe's filter with the box's variables put in: its functions in order, its saturate and
// brightness amounts and its drop shadows.
function filterOf(text: string, vars: Record<string, string>) {
  const put = text.replace(/var\((--[\w-]+)(?:,\s*([^)]+))?\)/g, (_, name: string, fallback?: string) => vars[name] ?? fallback ?? '');
  const amount = (fn: string) => {
    const arg = new RegExp(`${fn}\\((calc\\(([\\d.]+) \\* ([\\d.]+)\\)|[\\d.]+)\\)`).exec(put)!;
    return arg[2] ? Number(arg[2]) * Number(arg[3]) : Number(arg[1]);
  };
  return {
    functions: Array.from(put.matchAll(/([\w-]+)\(/g), (m) => m[1]).filter((fn) => fn !== 'calc'),
    saturate: amount('saturate'),
    brightness: amount('brightness'),
    shadows: Array.from(put.matchAll(/drop-shadow\((\S+) (\S+) (\S+) (\S+)\)/g), (m) => {
      expect(m[1]).toBe('0');
      return { dy: Number.parseFloat(m[2]), blur: Number.parseFloat(m[3]), color: m[4] };
    }),
  };
}

describe('the glow layers and the style sheet', () => {
  it('draw the shadows and give the tone of the glow keyframes', () => {
    const vars = {
      '--kivoro-glow-strength': '1.1',
      '--kivoro-glow-a': '#0000aa11',
      '--kivoro-glow-b': '#0000bb22',
      '--kivoro-glow-blur-a': '20px',
      '--kivoro-glow-blur-b': '31px',
    };
    const frames = glowKeyframeFilters();
    expect([...frames.keys()]).toEqual(['0%, 100%', '50%']);
    const [rest, peak] = [frames.get('0%, 100%')!, frames.get('50%')!].map((f) => filterOf(f, vars));
    for (const frame of [rest, peak]) expect(frame.functions).toEqual(['saturate', 'brightness', 'drop-shadow', 'drop-shadow']);

    const glowVars = { glowA: vars['--kivoro-glow-a'], glowB: vars['--kivoro-glow-b'], blurA: vars['--kivoro-glow-blur-a'], blurB: vars['--kivoro-glow-blur-b'] };
    expect(glowShadows(glowVars)).toEqual([rest.shadows, peak.shadows]);
    expect(glowTone(0, 1.1)).toBe(toneMatrix(rest.saturate, rest.brightness));
    expect(glowTone(0.5, 1.1)).toBe(toneMatrix(peak.saturate, peak.brightness));
  });
});
