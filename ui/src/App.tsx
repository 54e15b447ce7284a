import { useEffect, useState } from 'react';
import PetFace from './pet/PetFace';
import { isShellPresent, shell, VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED } from './shell/shell';

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    const api = shell();
    if (!api) return;
    let active = true;
    api.invoke<unknown>('plugin:app|version').then(
      (value) => {
        if (active && typeof value === 'string') setVersion(value);
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);
  return version;
}

// Pressed while the voice shortcut is held; listeners are dropped on unmount,
// including those whose subscription resolves after it.
function useVoiceShortcut(): boolean {
  const [pressed, setPressed] = useState(false);
  useEffect(() => {
    const api = shell();
    if (!api) return;
    let active = true;
    const unlisteners: Array<() => void> = [];
    const bind = (event: string, value: boolean) => {
      api
        .listen(event, () => {
          if (active) setPressed(value);
        })
        .then(
          (unlisten) => {
            if (active) unlisteners.push(unlisten);
            else unlisten();
          },
          () => {},
        );
    };
    bind(VOICE_SHORTCUT_PRESSED, true);
    bind(VOICE_SHORTCUT_RELEASED, false);
    return () => {
      active = false;
      unlisteners.splice(0).forEach((unlisten) => unlisten());
    };
  }, []);
  return pressed;
}

export default function App() {
  const inShell = isShellPresent();
  const version = useAppVersion();
  const pressed = useVoiceShortcut();

  return (
    <main className="flex h-full w-full select-none flex-col items-center justify-center gap-1 overflow-hidden">
      <PetFace listening={pressed} />
      {inShell && (
        <div className="flex h-4 items-center gap-1.5 text-[10px] leading-none">
          <span
            data-testid="voice-state"
            className={`rounded-full px-1.5 py-0.5 font-medium transition-colors ${
              pressed ? 'bg-rose-500/85 text-white' : 'bg-slate-900/40 text-white'
            }`}
          >
            {pressed ? 'pressed' : 'idle'}
          </span>
          {version !== null && (
            <span data-testid="app-version" className="text-slate-500/80">
              {version}
            </span>
          )}
        </div>
      )}
    </main>
  );
}
