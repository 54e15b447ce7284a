// The eyes follow the pointer without a React state change per frame (both render paths).
import { useEffect, useRef } from 'react';
import type { RefObject } from 'react';
import { lookTarget } from '../geometry';
import { ANIMATION_TICK_EVENT } from '../renderPath';

// Steps of the look on the low-power path: 1/16 of the eyes' reach is under a quarter pixel.
const LOOK_STEPS = 16;

// The eye groups that follow the pointer. The look is written on them, not on the box: a style
// variable set on the box would restyle the whole drawing below it at every new look.
const LOOK_SELECTOR = '[data-kivoro-look]';
const LOOK_NAMES = { x: '--kivoro-look-x', y: '--kivoro-look-y' } as const;

interface LookText {
  x: string;
  y: string;
}

// Gives each eye group the look, writing only where it differs (eyes drawn anew have none).
function writeLook(box: HTMLElement, look: LookText): void {
  for (const group of box.querySelectorAll<SVGElement>(LOOK_SELECTOR)) {
    for (const axis of ['x', 'y'] as const) {
      if ((group.style.getPropertyValue(LOOK_NAMES[axis]) || '0') !== look[axis]) group.style.setProperty(LOOK_NAMES[axis], look[axis]);
    }
  }
}

// Moves the eyes towards the pointer by writing two style variables on the eye groups; no React
// state changes per frame, and the frame loop runs only while the eyes are moving. On the
// low-power path the eyes move on the animation clock's tick instead, straight to where the
// pointer is (the clock's few frames a second would only lag behind it), and only when that is
// a step away from where they are, so a pointer that rests or stays far changes no pixel.
export function useLookTracking(boxRef: RefObject<HTMLDivElement>, enabled: boolean, lowPower: boolean): void {
  const shownText = useRef<LookText>({ x: '0', y: '0' });
  // After every drawing: eye groups drawn anew (the pet woke up) take the current look.
  useEffect(() => {
    if (enabled && boxRef.current) writeLook(boxRef.current, shownText.current);
  });
  useEffect(() => {
    const box = boxRef.current;
    if (!enabled || !box) return undefined;
    let frame = 0;
    let target = { x: 0, y: 0 };
    let pointer: { x: number; y: number } | null = null;
    const current = { x: 0, y: 0 };
    const shown = { x: 0, y: 0 };
    const show = (x: string, y: string) => {
      shownText.current = { x, y };
      writeLook(box, shownText.current);
    };

    const step = () => {
      frame = 0;
      current.x += (target.x - current.x) * 0.36;
      current.y += (target.y - current.y) * 0.36;
      const moveX = Math.abs(current.x - shown.x) >= 0.004;
      const moveY = Math.abs(current.y - shown.y) >= 0.004;
      if (moveX) shown.x = current.x;
      if (moveY) shown.y = current.y;
      if (moveX || moveY) show(shown.x.toFixed(3), shown.y.toFixed(3));
      if (Math.abs(target.x - current.x) < 0.01 && Math.abs(target.y - current.y) < 0.01) return;
      frame = window.requestAnimationFrame(step);
    };
    const onTick = () => {
      if (pointer) target = lookTarget(box.getBoundingClientRect(), pointer.x, pointer.y);
      pointer = null;
      const x = Math.round(target.x * LOOK_STEPS) / LOOK_STEPS;
      const y = Math.round(target.y * LOOK_STEPS) / LOOK_STEPS;
      if (x === shown.x && y === shown.y) return;
      shown.x = x;
      shown.y = y;
      show(String(x), String(y));
    };
    const kick = () => {
      if (!lowPower && !frame) frame = window.requestAnimationFrame(step);
    };
    const onPointer = (event: PointerEvent) => {
      if (lowPower) pointer = { x: event.clientX, y: event.clientY };
      else target = lookTarget(box.getBoundingClientRect(), event.clientX, event.clientY);
      kick();
    };
    const onBlur = () => {
      pointer = null;
      target = { x: 0, y: 0 };
      kick();
    };

    const options: AddEventListenerOptions = { passive: true };
    window.addEventListener('pointermove', onPointer, options);
    window.addEventListener('pointerdown', onPointer, options);
    window.addEventListener('blur', onBlur);
    if (lowPower) document.addEventListener(ANIMATION_TICK_EVENT, onTick);
    return () => {
      window.removeEventListener('pointermove', onPointer, options);
      window.removeEventListener('pointerdown', onPointer, options);
      window.removeEventListener('blur', onBlur);
      document.removeEventListener(ANIMATION_TICK_EVENT, onTick);
      if (frame) window.cancelAnimationFrame(frame);
      shownText.current = { x: '0', y: '0' };
      for (const group of box.querySelectorAll<SVGElement>(LOOK_SELECTOR)) {
        group.style.removeProperty(LOOK_NAMES.x);
        group.style.removeProperty(LOOK_NAMES.y);
      }
    };
  }, [boxRef, enabled, lowPower]);
}
