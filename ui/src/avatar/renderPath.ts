// Which way the avatar draws: "full" (the glow as an animated filter) or "low-power" (the glow
// drawn once into two still layers that only fade; the page's animation clock moves the rest).
import { createContext } from 'react';

export type RenderPath = 'full' | 'low-power';

export const RenderPathContext = createContext<RenderPath>('full');
