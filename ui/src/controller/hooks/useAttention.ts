// Tells the pet's rest whether someone attends to it: on every change of the state, of the
// pointer over the window and of the keyboard focus.
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { listenUntilStopped, POINTER_NEAR, shell } from '../../shell/shell';
import { pageRest } from '../../styles/animationClock';
import type { AppState } from '../appState';
import { attends, ownMotion } from '../attention';
import type { ControllerCore } from './useControllerCore';

export function useAttention(core: ControllerCore): void {
  const { store } = core;
  const { speech, voice } = core.ports;
  const { drag } = core.refs;
  const over = useRef(false);
  const focused = useRef(typeof document !== 'undefined' && document.hasFocus());

  useEffect(() => {
    const report = () =>
      pageRest.attend(
        attends(store.getState(), {
          pointerOver: over.current,
          focused: focused.current,
          dragging: drag.current !== null,
          speaking: speech.playingAudio(),
          voiceTurn: voice.isTurnRunning(),
        }),
      );
    const seen = (ref: { current: boolean }, value: boolean) => {
      if (ref.current === value) return;
      ref.current = value;
      report();
    };
    const onOver = () => seen(over, true);
    // Only a pointer that left the window ends its attention (no element it went on to).
    const onOut = (event: PointerEvent) => {
      if (event.relatedTarget === null) seen(over, false);
    };
    const onFocus = () => seen(focused, true);
    const onBlur = () => seen(focused, false);
    const options: AddEventListenerOptions = { passive: true };
    document.addEventListener('pointerover', onOver, options);
    document.addEventListener('pointerout', onOut, options);
    window.addEventListener('focus', onFocus);
    window.addEventListener('blur', onBlur);
    // The engine does not always tell the page that the pointer left the window (moved away at
    // once, or the window changed under it): the shell's pointer watch, where there is one, does.
    const s = shell();
    const unlisten = s
      ? listenUntilStopped<unknown>(
          s,
          POINTER_NEAR,
          (e) => {
            if (e.payload !== true) seen(over, false);
          },
          () => {},
        )
      : null;
    const unsubscribe = store.subscribe(report);
    report();
    return () => {
      unlisten?.();
      unsubscribe();
      document.removeEventListener('pointerover', onOver, options);
      document.removeEventListener('pointerout', onOut, options);
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('blur', onBlur);
      pageRest.attend(true);
    };
  }, [store, speech, voice, drag]);
}

// Whether the pet rests now, for the work that only a watched pet needs.
export function usePetResting(): boolean {
  return useSyncExternalStore(pageRest.subscribe, pageRest.resting);
}

// The pet's own move or performance while it rests: its body holds still and its face keeps the
// one it showed when the stillness began (the line alone shows). Returns the body's motion and
// the face to draw.
export function useOwnMotionAtRest(state: AppState, face: string): { performanceKind: string | null; moveKind: string | null; face: string } {
  const resting = usePetResting();
  const still = resting && ownMotion(state) !== null;
  const [held, setHeld] = useState(face);
  if (!still && held !== face) setHeld(face);
  return still ? { performanceKind: null, moveKind: null, face: held } : { performanceKind: state.performanceKind, moveKind: state.moveKind, face };
}
