// The real pointer on a circle, as a person's mouse passing over and around the pet.
import { spawn } from 'node:child_process';

// One xdotool run that moves the pointer on a circle around `c` at 50 moves a second, half a
// turn a second; with `held` the first button is down all the while.
export function circle(c, radius, seconds, { held = false } = {}) {
  const args = ['mousemove', Math.round(c.x + radius), Math.round(c.y)];
  if (held) args.push('mousedown', 1);
  for (let i = 1; i <= seconds * 50; i++) {
    const a = (i / 50) * 2 * Math.PI * 0.5;
    args.push('sleep', '0.02', 'mousemove', Math.round(c.x + radius * Math.cos(a)), Math.round(c.y + radius * Math.sin(a)));
  }
  if (held) args.push('mouseup', 1);
  return new Promise((resolve, reject) => {
    const child = spawn('xdotool', args.map(String), { stdio: 'ignore' });
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool exited with ${code}`))));
  });
}
