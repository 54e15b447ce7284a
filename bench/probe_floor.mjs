// Variants for cpu_probe.mjs: what the pet would cost if nothing moved but one small change of
// opacity a few times a second (the least a visible motion asks of the web engine), next to the
// pet as it is.
//
//   xvfb-run -a node bench/cpu_probe.mjs bench/probe_floor.mjs
import { style, unstyle } from './probe_styles.mjs';

const STILL = '.kivoro-low-power *, .kivoro-low-power *::before, .kivoro-low-power *::after { animation: none !important; }';

const still = (hz) =>
  `${style(STILL)}; (() => {
  const box = document.querySelector('.poddo-glow');
  let on = false;
  window.__kivoroFloorTimer = ${hz} > 0 ? setInterval(() => { on = !on; box.style.opacity = on ? '0.96' : '0.97'; }, 1000 / ${hz}) : 0;
})()`;
const moving = `clearInterval(window.__kivoroFloorTimer); document.querySelector('.poddo-glow')?.style.removeProperty('opacity'); ${unstyle}`;

export default [
  { label: 'nothing moves', apply: still(0), revert: moving },
  { label: 'nothing moves but one opacity, 2 changes a second', apply: still(2), revert: moving },
  { label: 'nothing moves but one opacity, 8 changes a second', apply: still(8), revert: moving },
];
