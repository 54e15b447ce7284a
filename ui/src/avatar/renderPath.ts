// Which way the avatar draws: "full" (the glow as an animated filter) or "low-power" (the glow
// drawn once into two still layers that only fade; the page's animation clock moves the rest).
import { createContext } from 'react';

export type RenderPath = 'full' | 'low-power';

export const RenderPathContext = createContext<RenderPath>('full');

// Sent on the document after each tick of the low-power animation clock.
export const ANIMATION_TICK_EVENT = 'kivoro-animation-tick';
// Sent on the document as the low-power pet comes to rest (detail true) and wakes (false).
export const REST_EVENT = 'kivoro-rest';
