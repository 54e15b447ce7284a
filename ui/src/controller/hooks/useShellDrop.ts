// Files dropped on the shell's window go to the chat's attachments while the panel is open.
import { useEffect } from 'react';
import { DRAG_DROP, shell, type ShellEvent } from '../../shell/shell';
import type { ControllerCore } from './useControllerCore';

interface DropPayload {
  type?: unknown;
  paths?: unknown;
}

export function useShellDrop(core: ControllerCore): void {
  const { api, latest, portsRef } = core;
  useEffect(() => {
    const s = shell();
    if (!s) return undefined;
    let active = true;
    let unlisten: (() => void) | null = null;
    const onDrop = (event: ShellEvent<DropPayload | null>) => {
      const payload = event.payload;
      if (!active || payload?.type !== 'drop' || !Array.isArray(payload.paths)) return;
      const now = latest.current;
      if (now.sending || now.attachmentsBusy || !now.panelOpen || now.onboarding) return;
      void portsRef.current.chat.addDroppedPaths(api, payload.paths);
    };
    s.listen<DropPayload | null>(DRAG_DROP, onDrop).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      (error) => console.warn('Native drag-drop listener unavailable', error),
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, [api, latest, portsRef]);
}
