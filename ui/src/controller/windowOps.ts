// Typed wrappers of the window shell's operations used by the controller (physical pixels).
import { shell } from '../shell/shell';

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Monitor {
  name?: string | null;
  position: Point;
  size: Size;
  scaleFactor: number;
  workArea: { position: Point; size: Size };
}

function call<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  const api = shell();
  if (!api) return Promise.reject(new Error('shell is not available'));
  return api.invoke<T>(name, args);
}

export const windowOps = {
  outerPosition: () => call<Point>('plugin:window|outer_position'),
  outerSize: () => call<Size>('plugin:window|outer_size'),
  scaleFactor: () => call<number>('plugin:window|scale_factor'),
  currentMonitor: () => call<Monitor | null>('plugin:window|current_monitor'),
  cursorPosition: () => call<Point>('plugin:window|cursor_position'),
  setMinSize: (size: Size) => call<void>('plugin:window|set_min_size', { width: size.width, height: size.height }),
  setSize: (size: Size) => call<void>('plugin:window|set_size', { width: size.width, height: size.height }),
  setPosition: (p: Point) => call<void>('plugin:window|set_position', { x: p.x, y: p.y }),
  setIgnoreCursorEvents: (ignore: boolean) => call<void>('plugin:window|set_ignore_cursor_events', { ignore }),
  startDragging: () => call<void>('plugin:window|start_dragging'),
  appVersion: () => call<string>('plugin:app|version'),
};

export type WindowOps = typeof windowOps;
