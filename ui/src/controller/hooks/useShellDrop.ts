// Files dropped on the shell's window go to the chat's attachments while the panel is open.
import { useEffect } from 'react';
import { DRAG_DROP, listenUntilStopped, shell } from '../../shell/shell';
import type { ControllerCore } from './useControllerCore';

interface DropPayload {
  type?: unknown;
  paths?: unknown;
}

export function useShellDrop(core: ControllerCore): void {
  const { api, ports } = core;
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
