// Element boxes as the controller's layout reads them.
import { rectOf } from '../../types/rects';
import type { Box } from '../sparks';

export { rectOf };

export function boxOf(el: Element | null): Box | null {
  const r = rectOf(el);
  return r && { left: r.left, top: r.top, width: r.right - r.left, height: r.bottom - r.top };
}
