// The social views' state while they are open: the five lists and their poll, the friend tabs
// and threads with their poll, presence, and the actions with their notices.
import { useEffect, useRef, useState } from 'react';
import type { CloudRecord, PanelOverlayProps } from '../../controller/contracts';
import { pickText } from '../../types/language';
import {
  FRIEND_CHAT_LIMIT,
  keepLastMessages,
  openFriendTab,
  POLL_MS,
  SNAPSHOT_LIMITS,
  socialErrorText,
  type SocialTab,
} from './socialRules';

export interface SocialLists {
  online_users: CloudRecord[];
  friends: CloudRecord[];
  incoming_requests: CloudRecord[];
  outgoing_requests: CloudRecord[];
  activities: CloudRecord[];
}

const EMPTY: SocialLists = { online_users: [], friends: [], incoming_requests: [], outgoing_requests: [], activities: [] };

export function socialReady(p: Pick<PanelOverlayProps, 'cloudConfigured' | 'cloudAuthState' | 'networkOnline'>): boolean {
  return p.cloudConfigured && p.cloudAuthState.authenticated && p.networkOnline;
}

// Runs `run` at once and every `ms` while `on`; `run` gets a test that turns false once stopped.
function usePoll(on: boolean, ms: number, run: (live: () => boolean) => void, key: unknown = null) {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    if (!on) return undefined;
    let live = true;
    const alive = () => live;
    latest.current(alive);
    const timer = window.setInterval(() => latest.current(alive), ms);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [on, ms, key]);
}

export function useSocial(p: PanelOverlayProps) {
  const lang = p.config.language;
  const say = (id: string, en: string) => pickText(lang, id, en);
  const social = p.social;
  const ready = socialReady(p) && social !== undefined;

  const [lists, setLists] = useState<SocialLists>(EMPTY);
  const [loading, setLoading] = useState(false);
  const [viewOpen, setViewOpen] = useState(true);
  const [tab, setTab] = useState<SocialTab>('online');
  const [search, setSearchText] = useState('');
  const [pages, setPages] = useState<Record<SocialTab, number>>({ online: 1, requests: 1, friends: 1, activity: 1 });
  const [friendTabs, setFriendTabs] = useState<number[]>([]);
  const [activeFriend, setActiveFriend] = useState<number | null>(null);
  const [selected, setSelected] = useState<CloudRecord | null>(null);
  const [chatLoading, setChatLoading] = useState(false);
  const [threads, setThreads] = useState<Record<number, CloudRecord[]>>({});
  const [sending, setSending] = useState(false);
  const activeRef = useRef(activeFriend);
  activeRef.current = activeFriend;
  const listsRef = useRef(lists);
  listsRef.current = lists;

  const setSearch = (text: string) => {
    setSearchText(text);
    setPages({ online: 1, requests: 1, friends: 1, activity: 1 });
  };

  const takeSnapshot = (snapshot: SocialLists) => {
    setLists(snapshot);
    const id = activeRef.current;
    if (id === null) return;
    const friend = snapshot.friends.find((f) => f.user_id === id);
    if (friend) setSelected((s: CloudRecord | null) => ({ ...s, ...friend }));
    else {
      // Gone from the friend list: the pet thread becomes active; the tab stays until closed.
      setSelected(null);
      setActiveFriend(null);
      setViewOpen(false);
    }
  };

  const polling = ready && (viewOpen || activeFriend !== null);
  usePoll(polling, POLL_MS.social, (live) => {
    void social?.pingPresence({ online: true });
    setLoading(true);
    void social!.fetchSocialSnapshot(SNAPSHOT_LIMITS).then((snapshot) => {
      if (!live()) return;
      setLoading(false);
      if (snapshot) takeSnapshot(snapshot);
    });
  });

  const refresh = async () => {
    if (!ready) {
      p.showNotice(say('Login cloud dulu untuk fitur sosial.', 'Please login to cloud first for social features.'));
      return;
    }
    setLoading(true);
    const snapshot = await social!.fetchSocialSnapshot(SNAPSHOT_LIMITS);
    setLoading(false);
    if (!snapshot) p.showNotice(say('Gagal refresh data sosial.', 'Failed to refresh social data.'));
    else takeSnapshot(snapshot);
  };

  const loadChat = (id: number, live: () => boolean, first: boolean) => {
    if (first) setChatLoading(true);
    void social!.loadFriendChat(id, { limit: FRIEND_CHAT_LIMIT }).then((chat) => {
      if (first) setChatLoading(false);
      if (!live() || activeRef.current !== id || !chat) return;
      setSelected((s: CloudRecord | null) => ({ ...s, ...chat.friend_user, friendship_id: chat.friendship_id }));
      setThreads((t) => ({ ...t, [id]: keepLastMessages(chat.messages) }));
    });
  };
  const firstLoad = useRef(true);
  useEffect(() => {
    firstLoad.current = true;
  }, [activeFriend]);
  usePoll(
    ready && activeFriend !== null,
    POLL_MS.friendChat,
    (live) => {
      if (activeFriend === null) return;
      loadChat(activeFriend, live, firstLoad.current);
      firstLoad.current = false;
    },
    activeFriend,
  );

  const act = async (run: () => Promise<CloudRecord>, success: (r: CloudRecord) => string): Promise<boolean> => {
    const result = await run();
    if (!result?.ok) {
      p.showNotice(socialErrorText(lang, result?.code));
      return false;
    }
    p.showNotice(success(result));
    await refresh();
    return true;
  };

  const openThread = (friend: CloudRecord) => {
    const id = Number(friend.user_id);
    setSelected(friend);
    setFriendTabs((tabs) => openFriendTab(tabs, id));
    setActiveFriend(id);
    setViewOpen(false);
  };

  const selectTab = (id: number) => {
    setActiveFriend(id);
    setSelected(listsRef.current.friends.find((f) => f.user_id === id) ?? { user_id: id });
    setViewOpen(false);
  };

  const forget = (id: number) => {
    setFriendTabs((tabs) => tabs.filter((t) => t !== id));
    setThreads((t) => {
      const next = { ...t };
      delete next[id];
      return next;
    });
    if (activeRef.current === id) {
      setActiveFriend(null);
      setSelected(null);
    }
  };

  const actions = {
    request: (user: CloudRecord) =>
      act(
        () => social!.sendFriendRequest({ user_id: user.user_id, username: user.username, public_user_id: user.public_user_id }),
        (r) =>
          r.auto_accepted
            ? say('Permintaan masuk otomatis diterima. Kalian sekarang berteman.', 'Incoming request auto-accepted. You are now friends.')
            : say('Permintaan pertemanan terkirim.', 'Friend request sent.'),
      ),
    accept: (requestId: number) =>
      act(() => social!.acceptFriendRequest(requestId), () => say('Permintaan diterima. Kalian resmi berteman.', 'Request accepted. You are now friends.')),
    reject: (requestId: number) => act(() => social!.rejectFriendRequest(requestId), () => say('Permintaan ditolak.', 'Request rejected.')),
    remove: async (friend: CloudRecord) => {
      if (!window.confirm(say('Hapus teman ini dari friend list?', 'Remove this friend from your friend list?'))) return;
      const id = Number(friend.user_id);
      const done = await act(() => social!.removeFriend(id), () => say('Teman berhasil dihapus.', 'Friend removed.'));
      if (done) forget(id);
    },
    send: async () => {
      const id = activeRef.current;
      const text = p.input.trim();
      if (id === null || sending || (text === '' && p.attachments.length === 0)) return;
      setSending(true);
      try {
        const result: CloudRecord = await social!.sendFriendChatMessage(id, text, p.attachments);
        if (!result?.ok || !result.message) {
          p.showNotice(socialErrorText(lang, result?.code));
          return;
        }
        setThreads((t) => ({ ...t, [id]: keepLastMessages([...(t[id] ?? []), result.message]) }));
        p.onInputChange('');
        for (const a of p.attachments) p.onRemoveAttachment(a.id);
        await refresh();
      } finally {
        setSending(false);
      }
    },
  };

  return {
    ready,
    lists,
    loading,
    viewOpen,
    setViewOpen,
    tab,
    setTab,
    search,
    setSearch,
    pages,
    setPage: (t: SocialTab, page: number) => setPages((ps) => ({ ...ps, [t]: page })),
    friendTabs,
    activeFriend,
    selected,
    chatLoading,
    threads,
    sending,
    refresh,
    openThread,
    selectTab,
    closeTab: forget,
    showPetThread: () => {
      setActiveFriend(null);
      setSelected(null);
    },
    actions,
  };
}

export type SocialState = ReturnType<typeof useSocial>;
