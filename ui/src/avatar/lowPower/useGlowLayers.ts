import { useEffect, useState } from 'react';
import type { RefObject } from 'react';
import { clearGlow, drawGlowLayers, type GlowLayerPair, keepGlow, newGlowCache, showGlowLayers, takeGlow } from './glowLayers';

// Low power: shows the glow's still layers for what they show (`key`; while the page is hidden,
// once it shows) and marks the box with the key once they are shown. Pairs drawn before are
// kept until GLOW_KEEP_MS after the last change.
const GLOW_KEEP_MS = 20_000;

export function useGlowLayers(
  boxRef: RefObject<HTMLDivElement>,
  svgRef: RefObject<SVGSVGElement>,
  layerRefs: readonly [RefObject<HTMLCanvasElement>, RefObject<HTMLCanvasElement>],
  edge: number,
  key: string | null,
): void {
  const [cache] = useState(newGlowCache);
  useEffect(() => () => clearGlow(cache), [cache]);
  useEffect(() => {
    const box = boxRef.current;
    const svg = svgRef.current;
    const rest = layerRefs[0].current;
    const peak = layerRefs[1].current;
    if (key === null || !box || !svg || !rest || !peak) return undefined;
    let current = true;
    const show = (pair: GlowLayerPair) => {
      showGlowLayers([rest, peak], pair);
      box.dataset.kivoroGlow = key;
    };
    const draw = () => {
      if (document.hidden) return; // drawn once the page shows again
      document.removeEventListener('visibilitychange', draw);
      const kept = `${key}|${window.devicePixelRatio || 1}`;
      const pair = takeGlow(cache, kept);
      if (pair) {
        show(pair);
        return;
      }
      void drawGlowLayers(box, svg, edge).then((drawn) => {
        if (!drawn) return;
        keepGlow(cache, kept, drawn);
        if (current) show(drawn);
      });
    };
    document.addEventListener('visibilitychange', draw);
    draw();
    const trim = window.setTimeout(() => clearGlow(cache), GLOW_KEEP_MS);
    return () => {
      current = false;
      window.clearTimeout(trim);
      document.removeEventListener('visibilitychange', draw);
    };
  }, [boxRef, svgRef, layerRefs, edge, key, cache]);
}
