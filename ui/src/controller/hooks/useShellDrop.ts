// Files dropped on the shell's window go to the chat's attachments while the panel is open; the
// window takes a drag of files only then.
import { useEffect } from 'react';
import { windowOps } from '../../bridge/window';
import { DRAG_DROP, listenUntilStopped, shell } from '../../shell/shell';
import type { ControllerCore } from './useControllerCore';

interface DropPayload {
  type?: unknown;
  paths?: unknown;
}

export function useShellDrop(core: ControllerCore): void {
  const { api, ports } = core;
  const takesDrops = core.state.panelOpen && !core.state.onboardingNeeded;
  useEffect(() => {
    if (!shell()) return;
    windowOps.setFileDrops(takesDrops).catch((error) => console.warn('Failed to set the window to take file drops', error));
  }, [takesDrops]);
  useEffect(() => {
    const s = shell();
    if (!s) return undefined;
    return listenUntilStopped<DropPayload | null>(
      s,
      DRAG_DROP,
      ({ payload }) => {
        if (payload?.type !== 'drop' || !Array.isArray(payload.paths)) return;
        const now = api.state();
        if (now.sending || now.attachmentsBusy || !now.panelOpen || now.onboarding) return;
        void ports.chat.addDroppedPaths(api, payload.paths);
      },
      (error) => console.warn('Native drag-drop listener unavailable', error),
    );
  }, [api, ports]);
}
