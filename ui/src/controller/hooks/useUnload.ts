// Leaving the page saves the window and stops voice, reactions, speech and the pending taps and
// hides; unmounting stops the same and clears every timeout.
import { useEffect } from 'react';
import type { ControllerCore } from './useControllerCore';

export function useUnload(core: ControllerCore): void {
  const { api, portsRef, refs, timeouts, saveWindowState } = core;
  useEffect(() => {
    const stopEverything = () => {
      const p = portsRef.current;
      p.voice.abort(api);
      refs.drag.current = null;
      timeouts.cancel(refs.tapTimer.current);
      refs.tapTimer.current = null;
      timeouts.cancel(refs.hideTimer.current);
      refs.hideTimer.current = null;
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
  }, [api, saveWindowState, timeouts]);
}
