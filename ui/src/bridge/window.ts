// Typed wrappers of the window shell's operations used by the controller (physical pixels).
import { invokeShell } from '../shell/shell';
import type { CursorReading, Monitor, Point, Size, WindowRect } from '../types/window';

export interface PageView {
  panelOpen: boolean;
  panelSide: 'left' | 'right';
  petX: number;
  petY: number;
}

export const windowOps = {
  outerPosition: () => invokeShell<Point>('plugin:window|outer_position'),
  outerSize: () => invokeShell<Size>('plugin:window|outer_size'),
  scaleFactor: () => invokeShell<number>('plugin:window|scale_factor'),
  currentMonitor: () => invokeShell<Monitor | null>('plugin:window|current_monitor'),
  cursorPosition: () => invokeShell<Point>('plugin:window|cursor_position'),
  // The cursor, the window's outer position and its scale factor in one round trip.
  cursorReading: () => invokeShell<CursorReading>('plugin:window|cursor_reading'),
  // The shell watches whether the pointer is within `margin` px of the window: the answer is
  // whether it is now, POINTER_NEAR each change.
  watchPointer: (margin: number) => invokeShell<unknown>('plugin:window|watch_pointer', { margin }),
  setMinSize: (size: Size) => invokeShell<void>('plugin:window|set_min_size', { width: size.width, height: size.height }),
  setSize: (size: Size) => invokeShell<void>('plugin:window|set_size', { width: size.width, height: size.height }),
  setPosition: (p: Point) => invokeShell<void>('plugin:window|set_position', { x: p.x, y: p.y }),
  // `keep`: rectangles (window pixels) over which the window still takes the mouse.
  setIgnoreCursorEvents: (ignore: boolean, keep?: readonly WindowRect[]) =>
    invokeShell<void>('plugin:window|set_ignore_cursor_events', keep && keep.length > 0 ? { ignore, keep } : { ignore }),
  // The shell keeps these parts (window pixels) on the work area after every move; none: not.
  keepOnWorkArea: (keep: readonly WindowRect[]) => invokeShell<void>('plugin:window|keep_on_work_area', { keep }),
  startDragging: () => invokeShell<void>('plugin:window|start_dragging'),
  // Whether the window takes a drag of local files (a drop it takes comes as DRAG_DROP).
  setFileDrops: (accept: boolean) => invokeShell<void>('plugin:window|set_file_drops', { accept }),
  // What the page shows of its window (the panel, its side, the pet's centre in the window, physical
  // pixels): the shell keeps it for a page it loads after a lost renderer (shell/recovered.ts).
  setPageView: (view: PageView) => invokeShell<void>('plugin:window|set_page_view', { ...view }),
  appVersion: () => invokeShell<string>('plugin:app|version'),
  // The language of the shell's own dialogs.
  setDialogLanguage: (language: 'en' | 'id') => invokeShell<void>('plugin:app|set_language', { language }),
};

export type WindowOps = typeof windowOps;
