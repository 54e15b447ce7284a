// Online and offline: a start offline is told once; later changes are told and, offline, the
// always-on microphone stops.
import { useEffect, useRef } from 'react';
import { notice } from '../../types/notices';
import type { ControllerCore } from './useControllerCore';

export function useConnectivity(core: ControllerCore): void {
  const { api, latest, portsRef, patch } = core;
  const { loading, online } = core.state;
  const firstOnline = useRef<boolean | null>(null);

  useEffect(() => {
    if (loading || firstOnline.current !== null) return;
    firstOnline.current = online;
    if (!online) {
      api.showBubble(notice(latest.current.config, 'offline'), 6_400);
      api.setEmotion('confused');
    }
  }, [api, latest, loading, online]);

  useEffect(() => {
    const change = (value: boolean) => {
      latest.current = { ...latest.current, online: value };
      patch({ online: value });
      if (latest.current.loading) return;
      if (value) {
        api.showBubble(notice(latest.current.config, 'backOnline'), 2_800);
      } else {
        api.showBubble(notice(latest.current.config, 'offline'), 6_400);
        api.setEmotion('confused');
        portsRef.current.voice.setAlwaysOnMic(api, false);
      }
    };
    const goOnline = () => change(true);
    const goOffline = () => change(false);
    window.addEventListener('online', goOnline);
    window.addEventListener('offline', goOffline);
    return () => {
      window.removeEventListener('online', goOnline);
      window.removeEventListener('offline', goOffline);
    };
  }, [api, latest, patch, portsRef]);
}
