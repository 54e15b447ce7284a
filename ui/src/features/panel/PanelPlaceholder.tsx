// A minimal companion panel: the chat thread as text, the composer and a close button.
import { petSizeOf } from '../../avatar/size';
import type { CompanionPanelProps } from '../../controller/contracts';
import { pickText } from '../../types/language';

export default function PanelPlaceholder(props: CompanionPanelProps) {
  const petSize = petSizeOf(props.characterScale);
  const side = props.placement === 'right' ? { left: petSize + 14 } : { right: petSize + 14 };
  const text = (id: string, en: string) => pickText(props.config, id, en);
  return (
    <section
      data-kivoro-chat-panel="true"
      data-testid="kivoro-panel"
      className="poddo-panel-enter absolute bottom-[2px] flex flex-col gap-2 rounded-2xl border border-sky-300/30 bg-slate-950/85 p-3 text-sm text-sky-50 shadow-xl"
      style={{ ...side, width: props.panelSize.width, height: props.panelSize.height }}
    >
      <header className="flex items-center justify-between">
        <span className="font-semibold">Kivoro</span>
        <button type="button" className="rounded-md px-2 py-0.5 hover:bg-white/10" onClick={props.onClose} aria-label={text('Tutup', 'Close')}>
          ×
        </button>
      </header>
      <ol className="flex-1 space-y-1 overflow-y-auto pr-1">
        {props.messages.map((m) => (
          <li key={m.id} className={m.role === 'user' ? 'text-right text-sky-200' : 'text-left'}>
            <span className="whitespace-pre-wrap break-words">{m.content}</span>
          </li>
        ))}
      </ol>
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          props.onSubmit();
        }}
      >
        <input
          className="flex-1 rounded-lg bg-white/10 px-2 py-1 outline-none"
          value={props.input}
          disabled={props.thinking}
          onChange={(e) => props.onInputChange(e.target.value)}
          placeholder={text('Tulis pesan...', 'Type a message...')}
        />
        <button type="submit" className="rounded-lg bg-sky-500/80 px-3 py-1" disabled={props.thinking}>
          {text('Kirim', 'Send')}
        </button>
      </form>
    </section>
  );
}
