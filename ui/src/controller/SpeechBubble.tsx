// The pet's speech bubble: click-transparent, wrapped pre-formatted text, centred on its x.
import { forwardRef } from 'react';
import { BUBBLE_SMALL_TEXT_CHARS, charCount, type BubblePlacement } from './bubble';

export interface BubbleView {
  top: number;
  centerX: number;
  maxWidth: number;
  placement: BubblePlacement;
  overflow: boolean;
}

interface Props {
  text: string;
  view: BubbleView | null;
  windowWidth: number;
}

const SpeechBubble = forwardRef<HTMLDivElement, Props>(function SpeechBubble({ text, view, windowWidth }, ref) {
  const small = (view?.overflow ?? false) || charCount(text) >= BUBBLE_SMALL_TEXT_CHARS;
  const maxWidth = Math.min(view?.maxWidth ?? 560, 560, Math.max(24, windowWidth - 12));
  return (
    <div
      ref={ref}
      data-testid="kivoro-bubble"
      data-placement={view?.placement ?? 'above'}
      data-overflow={view?.overflow ? 'true' : 'false'}
      className={`pointer-events-none fixed z-30 whitespace-pre-wrap break-words rounded-2xl border border-sky-200/40 bg-slate-950/80 px-3 py-2 text-sky-50 shadow-lg ${
        small ? 'text-[11px] leading-snug' : 'text-[13px] leading-normal'
      }`}
      style={{
        top: view?.top ?? 0,
        left: view?.centerX ?? 0,
        // Its own text width, not the room left of its anchor.
        width: 'max-content',
        maxWidth,
        transform: 'translateX(-50%)',
        transformOrigin: view?.placement === 'below' ? 'top center' : 'bottom center',
        visibility: view ? 'visible' : 'hidden',
      }}
    >
      {text}
    </div>
  );
});

export default SpeechBubble;
