// Variants for cpu_probe.mjs: what the pet would cost if nothing moved but one small change of
// opacity a few times a second (the least a visible motion asks of the web engine), next to the
// pet as it is.
//
//   xvfb-run -a node bench/cpu_probe.mjs bench/probe_floor.mjs
const STILL = '.kivoro-low-power *, .kivoro-low-power *::before, .kivoro-low-power *::after { animation: none !important; }';

// The page allows no inline style element: the sheet is a constructed one; the body's data-probe
// changes with it, so the animation clock lists the (now absent) animations again.
const still = (hz) => `(() => {
  const s = new CSSStyleSheet();
  s.replaceSync(${JSON.stringify(STILL)});
  window.__kivoroFloorSheet = s;
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, s];
  document.body.dataset.probe = String(Date.now());
  const box = document.querySelector('.poddo-glow');
  let on = false;
  window.__kivoroFloorTimer = ${hz} > 0 ? setInterval(() => { on = !on; box.style.opacity = on ? '0.96' : '0.97'; }, 1000 / ${hz}) : 0;
})()`;
const moving = `(() => {
  clearInterval(window.__kivoroFloorTimer);
  document.querySelector('.poddo-glow')?.style.removeProperty('opacity');
  document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => s !== window.__kivoroFloorSheet);
  document.body.dataset.probe = String(Date.now());
})()`;

export default [
  { label: 'nothing moves', apply: still(0), revert: moving },
  { label: 'nothing moves but one opacity, 2 changes a second', apply: still(2), revert: moving },
  { label: 'nothing moves but one opacity, 8 changes a second', apply: still(8), revert: moving },
];
