// Another program's window in the screen's bottom-right corner, far from where the pet and its
// panel open: `elsewhere()` is the person turning to their work there, a real click in it (the
// window manager moves the keyboard focus) with the pointer left on it.
import { execFileSync } from 'node:child_process';
import { startClickCatcher, xdotool } from '../tests/e2e/harness.mjs';

const SIDE = 200;

export async function startWorkWindow(name) {
  const [width, height] = execFileSync('xdotool', ['getdisplaygeometry']).toString().trim().split(/\s+/).map(Number);
  const x = width - SIDE;
  const y = height - SIDE;
  const catcher = await startClickCatcher({ x, y, width: SIDE, height: SIDE, name });
  return {
    elsewhere() {
      xdotool('mousemove', x + SIDE / 2, y + SIDE / 2);
      xdotool('click', '1');
    },
    stop: catcher.stop,
  };
}
