import { act, StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CompanionAvatar, type CompanionAvatarProps } from './CompanionAvatar';
import { UI_EMOTIONS } from '../types/emotions';
import { deriveEvolution, type EvolutionVisual } from './evolution';
import { ANIMATION_TICK_EVENT, RenderPathContext } from './renderPath';
import { newTestRoot, type TestRoot } from '../testing/render';

let view: TestRoot;

beforeEach(() => {
  view = newTestRoot();
});

afterEach(() => {
  view.remove();
});

function render(props: CompanionAvatarProps) {
  act(() => {
    view.root.render(
      <StrictMode>
        <CompanionAvatar {...props} />
      </StrictMode>,
    );
  });
  return view.container.firstElementChild as HTMLDivElement;
}

const visualAt = (tier: number): EvolutionVisual =>
  deriveEvolution({ level: tier * 5, createdAt: '2024-03-01T08:00:00Z', userName: 'nia', companionName: 'kivoro' }).visual;

const count = (box: Element, selector: string) => box.querySelectorAll(selector).length;

// Every url(#id) used by the drawing must point at a gradient of the same drawing.
function danglingRefs(box: Element): string[] {
  const ids = new Set(Array.from(box.querySelectorAll('[id]')).map((el) => el.id));
  const refs: string[] = [];
  box.querySelectorAll('[fill^="url("], [stroke^="url("]').forEach((el) => {
    for (const attr of ['fill', 'stroke']) {
      const match = /^url\(#(.+)\)$/.exec(el.getAttribute(attr) ?? '');
      if (match && !ids.has(match[1])) refs.push(match[1]);
    }
  });
  return refs;
}

describe('CompanionAvatar', () => {
  const tiers: (number | null)[] = [null, 0, 1, 2, 4, 6, 10, 12, 201];

  it('draws every emotion at every tier', () => {
    for (const tier of tiers) {
      const evolution = tier === null ? undefined : visualAt(tier);
      for (const emotion of UI_EMOTIONS) {
        const box = render({ emotion, evolution, size: 120 });
        expect(box.getAttribute('aria-label')).toBe(`Kivoro state ${emotion}`);
        expect(box.getAttribute('draggable')).toBe('false');
        expect(box.style.width).toBe('120px');
        expect(box.style.height).toBe('120px');
        expect(box.classList.contains('poddo-glow')).toBe(true);
        expect(box.classList.contains('kivoro-no-select')).toBe(true);
        expect(Array.from(box.classList).some((c) => /^poddo-glow-(idle|talk|think|alert|sleepy|sad|party)$/.test(c))).toBe(true);
        const svg = box.querySelector('svg')!;
        expect(svg.getAttribute('viewBox')).toBe('0 -34 260 238');
        expect(count(box, '.poddo-lamp-core')).toBe(1);
        expect(count(box, '.poddo-lamp-halo')).toBe(2);
        expect(count(box, '.poddo-ear')).toBe(2);
        expect(count(box, '.poddo-tier-shell')).toBe(1);
        expect(count(box, '.poddo-sleep-eyes')).toBe(0);
        expect(danglingRefs(box)).toEqual([]);
        for (const name of ['--kivoro-lamp-speed', '--kivoro-lamp-aura', '--kivoro-ear-speed', '--kivoro-glow-strength', '--kivoro-tier-intensity']) {
          expect(box.style.getPropertyValue(name)).not.toBe('');
        }
      }
    }
  });

  it.each([
    // tier, ring, crest, cheek dots, orbit dots, gem, shell motion class
    [null, 0, 0, 0, 0, 0, null],
    [0, 0, 0, 0, 0, 0, null],
    [1, 1, 0, 0, 0, 0, 'poddo-tier-motion-1'],
    [2, 1, 1, 0, 0, 0, 'poddo-tier-motion-1'],
    [4, 1, 1, 2, 0, 0, 'poddo-tier-motion-2'],
    [6, 1, 1, 2, 3, 0, 'poddo-tier-motion-3'],
    [10, 1, 1, 2, 3, 1, 'poddo-tier-motion-4'],
    [12, 1, 1, 2, 3, 1, 'poddo-tier-motion-5'],
  ])('at tier %s shows its ornaments', (tier, ring, crest, cheekDots, orbitDots, gem, motion) => {
    const box = render({ emotion: 'idle', evolution: tier === null ? null : visualAt(tier) });
    expect(count(box, '.poddo-evo-ring')).toBe(ring);
    expect(count(box, '.poddo-tier-crest')).toBe(crest);
    expect(count(box, '.poddo-tier-orbit-dot')).toBe(orbitDots);
    expect(count(box, '.poddo-tier-gem')).toBe(gem);
    expect(count(box, 'circle[r="2.1"]')).toBe(cheekDots);
    const shell = box.querySelector('.poddo-tier-shell')!;
    const motions = Array.from(shell.classList).filter((c) => c.startsWith('poddo-tier-motion-'));
    expect(motions).toEqual(motion ? [motion] : []);
    const auras = Array.from(box.classList).filter((c) => c.startsWith('poddo-tier-aura-'));
    expect(auras).toHaveLength(tier !== null && tier >= 1 ? 1 : 0);
  });

  it('draws the default colours without an evolution', () => {
    const box = render({ emotion: 'idle' });
    const stops = Array.from(box.querySelectorAll('linearGradient')[0].querySelectorAll('stop')).map((s) => s.getAttribute('stop-color'));
    expect(stops).toEqual(['#ffffff', '#eff6ff', '#dbeafe', '#c7d2fe']);
    expect(box.querySelector('.poddo-tier-shell rect')!.getAttribute('stroke')).toBe('#95b8ff');
    // Second body shape: 152 x 1.06 wide.
    expect(Number(box.querySelector('.poddo-tier-shell rect')!.getAttribute('width'))).toBeCloseTo(161.12);
  });

  it('sleeps: closed arc eyes, sleep marks, resting motion', () => {
    for (const activityState of ['resting', 'forced_sleep']) {
      const box = render({ emotion: 'happy', activityState, evolution: visualAt(3) });
      expect(count(box, '.poddo-sleep-eyes')).toBe(2);
      expect(count(box, '.poddo-zzz')).toBe(1);
      expect(box.querySelector('.poddo-zzz')!.textContent).toBe('Zzz...');
      expect(box.classList.contains('poddo-rest')).toBe(true);
      expect(box.getAttribute('aria-label')).toBe('Kivoro state happy');
    }
  });

  it('feeds: open chewing mouth, two crumbs, feeding motion', () => {
    const box = render({ emotion: 'sad', activityState: 'feeding' });
    const chew = box.querySelector('.poddo-mouth-chew')!;
    expect(chew).not.toBeNull();
    expect(chew.querySelectorAll('ellipse')).toHaveLength(2);
    expect(count(box, '.poddo-crumb')).toBe(2);
    expect(count(box, '.poddo-crumb.poddo-crumb-delay')).toBe(1);
    expect(box.classList.contains('poddo-feed')).toBe(true);
    expect(count(box, '.poddo-sleep-eyes')).toBe(0);
  });

  it('never starts on the first motion variant when there is a choice', () => {
    const idleClasses = ['poddo-idle-tilt', 'poddo-idle-bounce', 'poddo-idle-zigzag', 'poddo-idle-diagonal'];
    for (let i = 0; i < 30; i += 1) {
      view.unmount();
      const box = render({ emotion: 'idle' });
      expect(idleClasses.filter((c) => box.classList.contains(c))).toHaveLength(1);
    }
  });

  it('draws a new motion when the emotion changes, and keeps it for a tier change alone', () => {
    const random = vi.spyOn(Math, 'random');
    random.mockReturnValue(0.5);
    // Index 0 -> 2 on the first drawing: the happy group's third variant.
    let box = render({ emotion: 'happy', evolution: visualAt(0) });
    expect(box.classList.contains('poddo-idle-bounce')).toBe(true);
    random.mockReturnValue(0.99);
    box = render({ emotion: 'happy', evolution: visualAt(1) });
    expect(box.classList.contains('poddo-idle-bounce')).toBe(true);
    // Index 2 -> 5 of the 6-entry list at tier 1: the tier variant.
    box = render({ emotion: 'excited', evolution: visualAt(1) });
    expect(box.classList.contains('poddo-tier-wave')).toBe(true);
    // Back to tier 0 the stored index is beyond the list: the first entry is used.
    box = render({ emotion: 'excited', evolution: visualAt(0) });
    expect(box.classList.contains('poddo-dance')).toBe(true);
  });

  it('gives each avatar its own gradient ids', () => {
    act(() => {
      view.root.render(
        <>
          <CompanionAvatar emotion="happy" />
          <CompanionAvatar emotion="sad" evolution={visualAt(4)} />
        </>,
      );
    });
    const boxes = Array.from(view.container.children);
    const ids = boxes.map((b) => Array.from(b.querySelectorAll('[id]')).map((el) => el.id));
    expect(ids[0].length).toBeGreaterThan(0);
    expect(ids[0].filter((id) => ids[1].includes(id))).toEqual([]);
    expect(new Set([...ids[0], ...ids[1]]).size).toBe(ids[0].length + ids[1].length);
    for (const box of boxes) expect(danglingRefs(box)).toEqual([]);
  });

  it('follows the pointer only while tracking, and cleans up', () => {
    const add = vi.spyOn(window, 'addEventListener');
    const remove = vi.spyOn(window, 'removeEventListener');
    render({ emotion: 'idle', trackCursor: false });
    expect(add.mock.calls.filter(([type]) => type === 'pointermove')).toHaveLength(0);

    const box = render({ emotion: 'idle', trackCursor: true });
    const moves = add.mock.calls.filter(([type]) => type === 'pointermove');
    expect(moves.length).toBeGreaterThan(0);
    expect(moves.every(([, , options]) => (options as AddEventListenerOptions).passive === true)).toBe(true);
    expect(box.innerHTML.includes('--kivoro-look-x')).toBe(true);

    view.unmount();
    const removedMoves = remove.mock.calls.filter(([type]) => type === 'pointermove').length;
    const removedDowns = remove.mock.calls.filter(([type]) => type === 'pointerdown').length;
    expect(removedMoves).toBe(moves.length);
    expect(removedDowns).toBe(add.mock.calls.filter(([type]) => type === 'pointerdown').length);
  });

  it('centres the eyes while blinking or sleeping', () => {
    for (const props of [{ emotion: 'blink' }, { emotion: 'happy', activityState: 'resting' }, { emotion: 'happy', trackCursor: false }]) {
      const box = render(props);
      expect(box.innerHTML.includes('--kivoro-look-x')).toBe(false);
    }
    expect(render({ emotion: 'happy' }).innerHTML.includes('--kivoro-look-x')).toBe(true);
  });

  it('moves the eyes towards the pointer through style variables', () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => {
      frames.push(cb);
      return frames.length;
    });
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => {});
    const box = render({ emotion: 'happy', size: 200 });
    const eye = box.querySelector('[data-kivoro-look]') as SVGGElement;
    vi.spyOn(box, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, width: 200, height: 200, right: 200, bottom: 200, x: 0, y: 0, toJSON: () => ({}) });
    act(() => {
      window.dispatchEvent(new MouseEvent('pointermove', { clientX: 400, clientY: 104 }));
    });
    let x = 0;
    for (let i = 0; i < 60 && frames.length; i += 1) {
      const next = frames.shift()!;
      next(0);
      const value = Number(eye.style.getPropertyValue('--kivoro-look-x'));
      expect(value).toBeGreaterThanOrEqual(x);
      x = value;
    }
    // Far to the right: the look settles near +1 and the loop stops by itself.
    expect(x).toBeGreaterThan(0.97);
    expect(frames).toHaveLength(0);
    expect(Number(eye.style.getPropertyValue('--kivoro-look-y') || '0')).toBe(0);
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    while (frames.length) frames.shift()!(0);
    expect(Math.abs(Number(eye.style.getPropertyValue('--kivoro-look-x')))).toBeLessThan(0.03);
  });

  it('on the low-power path moves the eyes on the clock tick alone, and only by whole steps', () => {
    const frames = vi.spyOn(window, 'requestAnimationFrame');
    // jsdom runs no animations: the glow's layers have none to read the tone from.
    Object.assign(Element.prototype, { getAnimations: () => [] });
    act(() => {
      view.root.render(
        <RenderPathContext.Provider value="low-power">
          <CompanionAvatar emotion="happy" size={200} />
        </RenderPathContext.Provider>,
      );
    });
    const box = view.container.querySelector('.poddo-glow') as HTMLDivElement;
    vi.spyOn(box, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, width: 200, height: 200, right: 200, bottom: 200, x: 0, y: 0, toJSON: () => ({}) });
    const eye = box.querySelector('[data-kivoro-look]') as SVGGElement;
    const writes = vi.spyOn(eye.style, 'setProperty');
    const tick = () => act(() => void document.dispatchEvent(new Event(ANIMATION_TICK_EVENT)));
    const move = (x: number, y: number) => act(() => void window.dispatchEvent(new MouseEvent('pointermove', { clientX: x, clientY: y })));
    const lookX = () => Number(eye.style.getPropertyValue('--kivoro-look-x') || '0');

    move(400, 104);
    expect(lookX()).toBe(0); // nothing before the tick
    tick();
    expect(lookX()).toBe(1); // far to the right, at once
    // The look is the eyes' own: the box, and so the rest of the drawing, is not restyled.
    expect(box.style.getPropertyValue('--kivoro-look-x')).toBe('');
    const settled = writes.mock.calls.length;
    tick();
    move(420, 104); // still far to the right: the same look
    tick();
    expect(writes.mock.calls.length).toBe(settled);
    move(100, 104);
    tick();
    expect(lookX()).toBe(0);
    expect(frames).not.toHaveBeenCalled();
    Reflect.deleteProperty(Element.prototype, 'getAnimations');
  });

  it('gives eyes drawn anew the look the pointer set', () => {
    Object.assign(Element.prototype, { getAnimations: () => [] });
    const draw = (activityState: 'idle' | 'resting') =>
      act(() => {
        view.root.render(
          <RenderPathContext.Provider value="low-power">
            <CompanionAvatar emotion="happy" size={200} activityState={activityState} />
          </RenderPathContext.Provider>,
        );
      });
    draw('idle');
    const box = view.container.querySelector('.poddo-glow') as HTMLDivElement;
    vi.spyOn(box, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, width: 200, height: 200, right: 200, bottom: 200, x: 0, y: 0, toJSON: () => ({}) });
    act(() => void window.dispatchEvent(new MouseEvent('pointermove', { clientX: 400, clientY: 104 })));
    act(() => void document.dispatchEvent(new Event(ANIMATION_TICK_EVENT)));
    draw('resting');
    expect(box.querySelector('[data-kivoro-look]')).toBeNull();
    draw('idle');
    const eyes = [...box.querySelectorAll<SVGGElement>('[data-kivoro-look]')];
    expect(eyes.length).toBeGreaterThan(0);
    expect(eyes.map((g) => g.style.getPropertyValue('--kivoro-look-x'))).toEqual(eyes.map(() => '1'));
    Reflect.deleteProperty(Element.prototype, 'getAnimations');
  });
});
