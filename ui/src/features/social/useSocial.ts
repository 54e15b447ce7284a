// The social state for the panel's life: the five lists and their poll, presence, the friend
// tabs and threads with their poll, and the actions with their notices.
import { useEffect, useRef, useState } from 'react';
import type { FriendChatMessage, FriendChatScopeProps, PanelOverlayProps, SocialEntry, SocialResult, SocialSnapshot } from '../../controller/contracts';
import { t } from '../../types/language';
import { friendIdOf, nextFriendTabs, NO_FRIEND_TABS, type FriendTabEvent } from './friendTabs';
import { FRIEND_CHAT_LIMIT, keepLastMessages, POLL_MS, SNAPSHOT_LIMITS, socialErrorText, type SocialTab } from './socialRules';

export type SocialLists = SocialSnapshot;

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

export function useSocial(p: FriendChatScopeProps) {
  const lang = p.config.language;
  const social = p.social;
  const ready = socialReady(p) && social !== undefined;

  const [lists, setLists] = useState<SocialLists>(EMPTY);
  const [loading, setLoading] = useState(false);
  const [tab, setTab] = useState<SocialTab>('online');
  const [search, setSearchText] = useState('');
  const [pages, setPages] = useState<Record<SocialTab, number>>({ online: 1, requests: 1, friends: 1, activity: 1 });
  const [tabs, setTabs] = useState(NO_FRIEND_TABS);
  const [selected, setSelected] = useState<SocialEntry | null>(null);
  // The friend whose first load is running.
  const [loadingFor, setLoadingFor] = useState<number | null>(null);
  const [threads, setThreads] = useState<Record<number, FriendChatMessage[]>>({});
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const tabsRef = useRef(tabs);
  tabsRef.current = tabs;
  const listsRef = useRef(lists);
  listsRef.current = lists;
  const activeFriend = tabs.active;
  const firstLoad = useRef(true);

  // Every change of the tabs goes through here; the pet thread active means no selection.
  const move = (event: FriendTabEvent, record?: SocialEntry | null) => {
    const next = nextFriendTabs(tabsRef.current, event);
    if (next.active !== tabsRef.current.active) firstLoad.current = true;
    tabsRef.current = next;
    setTabs(next);
    if (next.active === null) setSelected(null);
    else if (record !== undefined) setSelected(record);
    if (event.kind === 'close')
      setThreads((t) => {
        const kept = { ...t };
        delete kept[event.id];
        return kept;
      });
  };

  const setSearch = (text: string) => {
    setSearchText(text);
    setPages({ online: 1, requests: 1, friends: 1, activity: 1 });
  };

  const takeSnapshot = (snapshot: SocialLists) => {
    setLists(snapshot);
    // A friend gone from the list loses the selection; the tab stays until closed.
    move({ kind: 'friends', ids: snapshot.friends.map((f) => f.user_id) });
    const id = tabsRef.current.active;
    const friend = id === null ? undefined : snapshot.friends.find((f) => f.user_id === id);
    if (friend) setSelected((s: SocialEntry | null) => ({ ...s, ...friend }));
  };

  usePoll(ready, POLL_MS.presence, () => void social?.pingPresence({ online: true }));

  usePoll(ready && (p.socialViewOpen || activeFriend !== null), POLL_MS.social, (live) => {
    void social?.pingPresence({ online: true });
    setLoading(true);
    void social!.fetchSocialSnapshot(SNAPSHOT_LIMITS).then((snapshot) => {
      setLoading(false);
      if (live() && snapshot) takeSnapshot(snapshot);
    });
  });

  const refresh = async () => {
    if (!ready) {
      p.showNotice(t({ id: 'Login cloud dulu untuk fitur sosial.', en: 'Please login to cloud first for social features.' }, lang));
      return;
    }
    setLoading(true);
    const snapshot = await social!.fetchSocialSnapshot(SNAPSHOT_LIMITS);
    setLoading(false);
    if (!snapshot) p.showNotice(t({ id: 'Gagal refresh data sosial.', en: 'Failed to refresh social data.' }, lang));
    else takeSnapshot(snapshot);
  };

  // The first load of a thread shows the loading text; each poll after it replaces the messages.
  usePoll(
    ready && activeFriend !== null,
    POLL_MS.friendChat,
    (live) => {
      const id = activeFriend;
      if (id === null) return;
      const first = firstLoad.current;
      firstLoad.current = false;
      if (first) setLoadingFor(id);
      void social!.loadFriendChat(id, { limit: FRIEND_CHAT_LIMIT }).then((chat) => {
        if (first) setLoadingFor((f) => (f === id ? null : f));
        if (!live() || tabsRef.current.active !== id || !chat) return;
        setSelected((s: SocialEntry | null) => ({ ...s, ...chat.friend_user, friendship_id: chat.friendship_id }));
        setThreads((t) => ({ ...t, [id]: keepLastMessages(chat.messages) }));
      });
    },
    activeFriend,
  );

  const act = async <T extends object>(run: () => Promise<SocialResult<T>>, success: (r: T) => string): Promise<boolean> => {
    const result = await run();
    if (!result?.ok) {
      p.showNotice(socialErrorText(lang, result?.code));
      return false;
    }
    p.showNotice(success(result));
    await refresh();
    return true;
  };

  const openThread = (friend: SocialEntry) => {
    const id = friendIdOf(friend?.user_id);
    if (id === null) return;
    move({ kind: 'open', id }, friend);
    p.onCloseOverlay();
  };

  const selectTab = (id: number) => move({ kind: 'select', id }, listsRef.current.friends.find((f) => f.user_id === id) ?? null);

  const actions = {
    request: (user: SocialEntry) =>
      act(
        () => social!.sendFriendRequest({ user_id: user.user_id, username: user.username, public_user_id: user.public_user_id }),
        (r) =>
          r.auto_accepted
            ? t({ id: 'Permintaan masuk otomatis diterima. Kalian sekarang berteman.', en: 'Incoming request auto-accepted. You are now friends.' }, lang)
            : t({ id: 'Permintaan pertemanan terkirim.', en: 'Friend request sent.' }, lang),
      ),
    accept: (requestId: unknown) =>
      act(() => social!.acceptFriendRequest(requestId), () => t({ id: 'Permintaan diterima. Kalian resmi berteman.', en: 'Request accepted. You are now friends.' }, lang)),
    reject: (requestId: unknown) => act(() => social!.rejectFriendRequest(requestId), () => t({ id: 'Permintaan ditolak.', en: 'Request rejected.' }, lang)),
    remove: async (friend: SocialEntry) => {
      if (!window.confirm(t({ id: 'Hapus teman ini dari friend list?', en: 'Remove this friend from your friend list?' }, lang))) return;
      const id = Number(friend.user_id);
      const done = await act(() => social!.removeFriend(id), () => t({ id: 'Teman berhasil dihapus.', en: 'Friend removed.' }, lang));
      if (done) move({ kind: 'close', id });
    },
    send: async () => {
      const id = tabsRef.current.active;
      const text = p.input.trim();
      const attachments = p.attachments;
      if (!ready || id === null || sendingRef.current || (text === '' && attachments.length === 0)) return;
      sendingRef.current = true;
      setSending(true);
      try {
        const result = await social!.sendFriendChatMessage(id, text, attachments);
        if (!result?.ok || !result.message) {
          p.showNotice(socialErrorText(lang, result?.ok === false ? result.code : undefined));
          return;
        }
        if (tabsRef.current.tabs.includes(id)) setThreads((t) => ({ ...t, [id]: keepLastMessages([...(t[id] ?? []), result.message]) }));
        p.onInputChange('');
        for (const a of attachments) p.onRemoveAttachment(a.id);
        await refresh();
      } finally {
        sendingRef.current = false;
        setSending(false);
      }
    },
  };

  return {
    ready,
    lists,
    loading,
    tab,
    setTab,
    search,
    setSearch,
    pages,
    setPage: (t: SocialTab, page: number) => setPages((ps) => ({ ...ps, [t]: page })),
    friendTabs: tabs.tabs,
    activeFriend,
    selected,
    chatLoading: activeFriend !== null && loadingFor === activeFriend,
    threads,
    sending,
    refresh,
    openThread,
    selectTab,
    closeTab: (id: number) => move({ kind: 'close', id }),
    showPetThread: () => move({ kind: 'pet' }),
    actions,
  };
}

export type SocialState = ReturnType<typeof useSocial>;
