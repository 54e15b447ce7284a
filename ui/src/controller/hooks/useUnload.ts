// Leaving the page saves the window and stops voice, reactions, speech and the pending taps and
// hides; unmounting stops the same and clears every timeout.
import { useEffect } from 'react';
import type { ControllerCore } from './useControllerCore';

export function useUnload(core: ControllerCore): void {
  const { api, ports, refs, timeouts, saveWindowState } = core;
  const { drag, hideTimer, tapTimer } = refs;
  useEffect(() => {
    const stopEverything = () => {
      const p = ports;
      p.voice.abort(api);
      drag.current = null;
      timeouts.cancel(tapTimer.current);
      tapTimer.current = null;
      timeouts.cancel(hideTimer.current);
      hideTimer.current = null;
      p.reactions.stopAll(api);
      p.speech.stopSpeech(api);
    };
    const onUnload = () => {
      saveWindowState();
      stopEverything();
    };
    window.addEventListener('beforeunload', onUnload);
    return () => {
      window.removeEventListener('beforeunload', onUnload);
      stopEverything();
      timeouts.clearAll();
    };
  }, [api, ports, saveWindowState, timeouts, drag, hideTimer, tapTimer]);
}
