// Under the pet: the status label, the feeding and offline badges, and the activity progress bar.
import type { CSSProperties, Ref } from 'react';

interface Props {
  label: string;
  labelRef: Ref<HTMLSpanElement>;
  capitals: boolean;
  sizeStep: 0 | 1 | 2;
  bright: boolean;
  feedingBadge: string | null;
  offlineBadge: string | null;
  progress: number | null;
  style: CSSProperties;
}

const LABEL_SIZES = ['text-[8px]', 'text-[9px]', 'text-[10.5px]'] as const;

export default function PetStatus(p: Props) {
  return (
    <div className="pointer-events-none absolute flex w-max -translate-x-1/2 flex-col items-center gap-1" style={p.style}>
      <div className="flex items-center gap-1.5">
        <span
          ref={p.labelRef}
          data-testid="kivoro-status-label"
          className={`pointer-events-auto rounded-full bg-slate-950/55 px-2 py-0.5 font-semibold tracking-wide text-sky-50 transition-opacity ${
            LABEL_SIZES[p.sizeStep]
          } ${p.capitals ? 'uppercase' : ''} ${p.bright ? 'opacity-90' : 'opacity-35 hover:opacity-80'}`}
        >
          {p.label}
        </span>
        {p.feedingBadge !== null && (
          <span data-testid="kivoro-feeding-badge" className="rounded-full bg-amber-400/85 px-1.5 py-0.5 text-[9px] font-bold text-slate-900">
            {p.feedingBadge}
          </span>
        )}
      </div>
      {p.offlineBadge !== null && (
        <span data-testid="kivoro-offline-badge" className="whitespace-nowrap rounded-full bg-rose-500/80 px-2 py-0.5 text-[9px] font-semibold text-white">
          {p.offlineBadge}
        </span>
      )}
      {p.progress !== null && (
        <div
          data-testid="kivoro-progress"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(p.progress)}
          className="h-1.5 w-[148px] overflow-hidden rounded-full bg-slate-900/55"
        >
          <div className="h-full rounded-full bg-gradient-to-r from-cyan-300 to-sky-500" style={{ width: `${p.progress}%` }} />
        </div>
      )}
    </div>
  );
}
