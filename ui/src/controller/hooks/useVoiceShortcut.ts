// The shell's global voice shortcut: pressed starts a turn, released ends the running one.
import { useEffect } from 'react';
import { listenUntilStopped, shell, VOICE_SHORTCUT_PRESSED, VOICE_SHORTCUT_RELEASED } from '../../shell/shell';
import type { ControllerCore } from './useControllerCore';

export function useVoiceShortcut(core: ControllerCore): void {
  const { api, ports } = core;
  useEffect(() => {
    const s = shell();
    if (!s) return undefined;
    const bind = (event: string, handle: () => void, failure: string) =>
      listenUntilStopped(s, event, handle, (error) => console.error(failure, error));
    const stops = [
      bind(
        VOICE_SHORTCUT_PRESSED,
        () => {
          if (!api.state().listening) ports.voice.startVoiceTurn(api, 'manual');
        },
        'Failed to bind voice shortcut pressed listener',
      ),
      bind(
        VOICE_SHORTCUT_RELEASED,
        () => {
          if (api.state().listening) ports.voice.endVoiceTurn(api);
        },
        'Failed to bind voice shortcut released listener',
      ),
    ];
    return () => stops.forEach((stop) => stop());
  }, [api, ports]);
}
