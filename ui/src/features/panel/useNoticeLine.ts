// The panel's notice line: its text and hide timer, and its place, chosen each time it shows so
// that it leaves the control the person just used uncovered.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MutableRefObject, type SyntheticEvent } from 'react';
import { rectOf } from '../../types/rects';
import { noticePlace, type NoticePlace } from './noticePlace';

const NOTICE_DEFAULT_MS = 2_200;
// What a person works with inside the panel: the press, key or focus lands on one of these.
const CONTROL = 'button, input, select, textarea, a, label, [role="button"]';
const NOTICE_INSET = 4;
const NOTICE_TOP = 6;

export interface NoticeLine {
  text: string | null;
  place: NoticePlace;
  show(text: string, ms?: number): void;
  // The panel's frame, which notes the control used; the point just above the composer; the line.
  frameRef: MutableRefObject<HTMLElement | null>;
  anchorRef: MutableRefObject<HTMLDivElement | null>;
  lineRef: MutableRefObject<HTMLParagraphElement | null>;
  noteUsed(e: SyntheticEvent): void;
}

export function useNoticeLine(overlayOpen: boolean): NoticeLine {
  const [text, setText] = useState<string | null>(null);
  const [place, setPlace] = useState<NoticePlace>('bottom');
  const timer = useRef<number | undefined>(undefined);
  const frameRef = useRef<HTMLElement | null>(null);
  const anchorRef = useRef<HTMLDivElement | null>(null);
  const lineRef = useRef<HTMLParagraphElement | null>(null);
  const lastUsed = useRef<Element | null>(null);

  const show = useCallback((value: string, ms: number = NOTICE_DEFAULT_MS) => {
    window.clearTimeout(timer.current);
    setText(value);
    if (ms > 0) timer.current = window.setTimeout(() => setText(null), ms);
  }, []);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  const noteUsed = useCallback((e: SyntheticEvent) => {
    const target = e.target instanceof Element ? e.target : null;
    lastUsed.current = target?.closest(CONTROL) ?? target;
  }, []);

  // The two places, as wide as the panel's content: its top edge, and just above the composer.
  useLayoutEffect(() => {
    if (text === null) return;
    const frame = frameRef.current?.getBoundingClientRect();
    const anchor = anchorRef.current?.getBoundingClientRect();
    if (!frame || !anchor) return;
    const height = lineRef.current?.offsetHeight ?? 0;
    const side = { left: anchor.left + NOTICE_INSET, right: anchor.right - NOTICE_INSET };
    const boxes = {
      top: { ...side, top: frame.top + NOTICE_TOP, bottom: frame.top + NOTICE_TOP + height },
      bottom: { ...side, top: anchor.top - NOTICE_INSET - height, bottom: anchor.top - NOTICE_INSET },
    };
    const used = lastUsed.current?.isConnected ? rectOf(lastUsed.current) : null;
    setPlace(noticePlace(overlayOpen ? 'overlay' : 'chat', boxes, used));
  }, [text, overlayOpen]);

  return { text, place, show, frameRef, anchorRef, lineRef, noteUsed };
}
