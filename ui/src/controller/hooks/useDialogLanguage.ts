// The shell's own dialogs (the file pickers, the confirmation box) speak the page's language:
// it is told each time the language changes.
import { useEffect } from 'react';
import { windowOps } from '../../bridge/window';
import { languageOf } from '../../types/language';
import type { ControllerCore } from './useControllerCore';

export function useDialogLanguage(core: ControllerCore): void {
  const { inShell } = core;
  const language = languageOf(core.state.config);
  useEffect(() => {
    if (!inShell) return;
    windowOps.setDialogLanguage(language).catch((error) => console.error('Failed to tell the shell the language', error));
  }, [inShell, language]);
}
