// The small text field under the pet.
import { forwardRef, useState, type CSSProperties } from 'react';

interface Props {
  value: string;
  placeholder: string;
  disabled: boolean;
  width: number;
  style: CSSProperties;
  onChange(text: string): void;
  onFocus(): void;
  onSubmit(): void;
}

const QuickChat = forwardRef<HTMLFormElement, Props>(function QuickChat(p, ref) {
  const [focused, setFocused] = useState(false);
  const opacity = p.value !== '' || focused ? 'opacity-[0.92]' : 'opacity-[0.32] hover:opacity-[0.82]';
  return (
    <form
      ref={ref}
      data-testid="kivoro-quick-chat"
      className={`absolute -translate-x-1/2 transition-opacity ${opacity}`}
      style={{ ...p.style, width: p.width }}
      onSubmit={(e) => {
        e.preventDefault();
        p.onSubmit();
      }}
    >
      <input
        className="compact-quick-input w-full rounded-full border border-sky-200/40 bg-slate-950/70 px-2.5 py-1.5 text-sky-50 outline-none placeholder:text-sky-100/70"
        value={p.value}
        placeholder={p.placeholder}
        disabled={p.disabled}
        onChange={(e) => p.onChange(e.target.value)}
        onFocus={() => {
          setFocused(true);
          p.onFocus();
        }}
        onBlur={() => setFocused(false)}
      />
    </form>
  );
});

export default QuickChat;
