// The pieces the forms of the screens share: a labelled field, a titled section and the looks of
// a text box.
import type { ReactNode } from 'react';

// min-w-0: a box in a row shrinks with it instead of pushing the row past its width.
const INPUT = 'min-w-0 rounded-lg border border-sky-300/25 px-2 text-sm text-sky-50 outline-none';
// A text box on the dark settings panel; its account form's, dimmed while disabled; in the
// onboarding card.
export const inputClass = `${INPUT} bg-slate-900/80 py-1 focus:border-sky-300/70`;
export const accountInputClass = `${INPUT} bg-slate-900/80 py-1 disabled:opacity-50`;
export const cardInputClass = `${INPUT} bg-white/10 py-1.5 focus:border-sky-300/70`;

export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1">
      <span className="text-xs font-semibold text-sky-100/90">{label}</span>
      {children}
    </label>
  );
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2 rounded-xl border border-sky-300/20 bg-white/5 p-3">
      <h3 className="text-xs font-bold uppercase tracking-wide text-sky-200/90">{title}</h3>
      {children}
    </section>
  );
}
