// Time bounds of the end-to-end tests. Every bound is a generous ceiling on a wait that ends as
// soon as its condition holds, never a duration the test expects; KIVORO_E2E_PATIENCE (default
// 4) stretches them all alike for a slow or busy machine.
const factor = Number(process.env.KIVORO_E2E_PATIENCE) > 0 ? Number(process.env.KIVORO_E2E_PATIENCE) : 4;

export function bound(ms) {
  return Math.round(ms * factor);
}
