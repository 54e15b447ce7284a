// Online and offline: a start offline is told once; later changes are told and, offline, the
// always-on microphone stops.
import { useEffect, useRef } from 'react';
import { notice } from '../../types/notices';
import type { ControllerCore } from './useControllerCore';

export function useConnectivity(core: ControllerCore): void {
  const { api, ports, store } = core;
  const { loading, online } = core.state;
  const firstOnline = useRef<boolean | null>(null);

  useEffect(() => {
    if (loading || firstOnline.current !== null) return;
    firstOnline.current = online;
    if (!online) {
      api.showBubble(notice(api.state().config, 'offline'), 6_400);
      api.setEmotion('confused');
    }
  }, [api, loading, online]);

  useEffect(() => {
    const change = (value: boolean) => {
      store.set({ online: value });
      if (api.state().loading) return;
      if (value) {
        api.showBubble(notice(api.state().config, 'backOnline'), 2_800);
      } else {
        api.showBubble(notice(api.state().config, 'offline'), 6_400);
        api.setEmotion('confused');
        ports.voice.setAlwaysOnMic(api, false);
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
  }, [api, store, ports]);
}
