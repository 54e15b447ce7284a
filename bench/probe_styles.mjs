// Page scripts that add a style to the running page and take it away again, for the CPU probe's
// variants. The page allows no inline style element: a variant's style is a constructed sheet.
// Changing the sheets mutates no element, so the body's data-probe changes too: the animation
// clock then lists the page's animations again instead of writing a time into one the style
// ended (which would start it again).
export const style = (text) =>
  `(() => { const s = new CSSStyleSheet(); s.replaceSync(${JSON.stringify(text)}); window.__kivoroProbeSheets = [...(window.__kivoroProbeSheets ?? []), s]; document.adoptedStyleSheets = [...document.adoptedStyleSheets, s]; document.body.dataset.probe = String(Date.now()); })()`;

export const unstyle = `(() => { const own = window.__kivoroProbeSheets ?? []; document.adoptedStyleSheets = document.adoptedStyleSheets.filter((s) => !own.includes(s)); window.__kivoroProbeSheets = []; document.body.dataset.probe = String(Date.now()); })()`;
