import { useEffect } from 'react';
import type { RefObject } from 'react';
import { ANIMATION_TICK_EVENT } from '../renderPath';
import { glowTone } from './glowLayers';

// Low power: on each tick of the animation clock, the pet's tone follows the glow's cycle, read
// from the peak layer's animation (so it keeps the clock's phase). The animation and its cycle are
// looked up once: reading its time then costs no style update.
export function useGlowTone(
  peakRef: RefObject<HTMLCanvasElement>,
  toneRef: RefObject<SVGFEColorMatrixElement>,
  strength: number,
  active: boolean,
): void {
  useEffect(() => {
    if (!active) return undefined;
    let shown = '';
    let cycle: { peak: HTMLCanvasElement; animation: Animation; duration: number } | null = null;
    const onTick = () => {
      const peak = peakRef.current;
      const tone = toneRef.current;
      if (!tone || !peak) return;
      if (cycle?.peak !== peak) {
        const animation = peak.getAnimations()[0];
        const duration = Number(animation?.effect?.getComputedTiming().duration);
        cycle = animation && duration > 0 ? { peak, animation, duration } : null;
      }
      const time = cycle?.animation.currentTime;
      if (!cycle || typeof time !== 'number') return;
      const values = glowTone((time % cycle.duration) / cycle.duration, strength);
      if (values === shown) return;
      shown = values;
      tone.setAttribute('values', values);
    };
    document.addEventListener(ANIMATION_TICK_EVENT, onTick);
    return () => document.removeEventListener(ANIMATION_TICK_EVENT, onTick);
  }, [peakRef, toneRef, strength, active]);
}
