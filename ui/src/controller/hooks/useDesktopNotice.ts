// What the desktop keeps from the window (told by the shell) is said once, in the pet's bubble,
// when the pet first shows in main mode and its bubble is free: a notice already shown (a failed
// start, offline) is read to its end first. Said once a run: a page loaded again after a lost
// renderer does not say it again.
import { useEffect, useRef } from 'react';
import { readSessionEntry, writeSessionEntry } from '../../shell/pageSession';
import { shellDesktopNotice } from '../../shell/shell';
import { notice } from '../../types/notices';
import type { ControllerCore } from './useControllerCore';

const DESKTOP_NOTICE_MS = 9_000;
const TOLD_KEY = 'kivoro-desktop-notice-told-v1';

export function useDesktopNotice(core: ControllerCore): void {
  const { api } = core;
  const { loading, onboardingNeeded, bubble } = core.state;
  const told = useRef<boolean | null>(null);
  told.current ??= readSessionEntry(TOLD_KEY) === true;

  useEffect(() => {
    if (loading || onboardingNeeded || bubble !== null || told.current) return;
    const key = shellDesktopNotice();
    if (key === null) return;
    told.current = true;
    writeSessionEntry(TOLD_KEY, true);
    api.showBubble(notice(api.state().config, key), DESKTOP_NOTICE_MS);
  }, [api, loading, onboardingNeeded, bubble]);
}
