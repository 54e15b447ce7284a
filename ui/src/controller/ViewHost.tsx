// The expanded view's launcher of the settings screen and the mini-game center, and the card
// that holds the open one over the panel. Closing the panel closes the view as well.
import { useEffect, useState } from 'react';
import { petSizeOf } from '../avatar/size';
import { pickText } from '../types/language';
import { panelPropsOf } from './hostProps';
import type { HostActions } from './hooks/useHostActions';
import type { ControllerCore } from './hooks/useControllerCore';

type View = 'settings' | 'games' | null;

export default function ViewHost({ core, actions }: { core: ControllerCore; actions: HostActions }) {
  const [view, setView] = useState<View>(null);
  const { state, ports, derived, patch } = core;
  const games = view === 'games';
  useEffect(() => {
    patch({ miniGameOpen: games });
    return () => patch({ miniGameOpen: false });
  }, [games]);

  const say = (id: string, en: string) => pickText(state.config, id, en);
  const petSize = petSizeOf(derived.characterScale);
  const side = state.panelSide === 'right' ? { left: petSize + 14 } : { right: petSize + 14 };
  const Settings = ports.Settings;
  const MiniGames = ports.MiniGames;
  const close = () => setView(null);

  return (
    <>
      <nav className="absolute left-2 top-2 flex gap-1" data-kivoro-chat-panel="true">
        <button type="button" data-testid="kivoro-open-settings" className="rounded-lg bg-slate-950/80 px-2 py-1 text-xs text-sky-50" onClick={() => setView('settings')}>
          {say('Pengaturan', 'Settings')}
        </button>
        <button type="button" data-testid="kivoro-open-games" className="rounded-lg bg-slate-950/80 px-2 py-1 text-xs text-sky-50" onClick={() => setView('games')}>
          {say('Mini Game', 'Mini Games')}
        </button>
      </nav>
      {view && (
        <section
          data-kivoro-chat-panel="true"
          data-testid="kivoro-view-card"
          className="poddo-panel-enter absolute bottom-[2px] z-10 overflow-hidden rounded-2xl border border-sky-300/30 bg-slate-950/95 p-3 shadow-xl"
          style={{ ...side, width: state.panelSize.width, height: state.panelSize.height }}
        >
          {view === 'settings' ? (
            <Settings {...panelPropsOf(core, actions)} onDone={close} />
          ) : (
            <MiniGames
              config={state.config}
              companionName={derived.petName}
              busy={state.petActionLoading || state.sending}
              onRewardPlay={() => actions.petAction('play')}
              onNotify={() => {}}
              onClose={close}
            />
          )}
        </section>
      )}
    </>
  );
}
