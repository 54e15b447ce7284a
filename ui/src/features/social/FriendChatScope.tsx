// The social state mounted with the panel: the panel draws the friend tabs and the active thread
// from `FriendChat`; the social views read the rest from the session context.
import { createContext, useContext, useState } from 'react';
import type { FriendChat, FriendChatScopeProps, SocialEntry } from '../../controller/contracts';
import { DEFAULT_PET_NAME } from '../../types/names';
import { FriendProfileCard } from './FriendProfileCard';
import { SocialAvatar } from './SocialAvatar';
import { friendProfileOf, type FriendProfile } from './socialRules';
import { useSocial, type SocialState } from './useSocial';

export interface SocialSession extends SocialState {
  showProfile(entry: SocialEntry, seedTime?: string | null): void;
}

const SessionContext = createContext<SocialSession | null>(null);

export const useSocialSession = () => useContext(SessionContext);

export function FriendChatScope(p: FriendChatScopeProps) {
  const s = useSocial(p);
  const lang = p.config.language;
  const [profile, setProfile] = useState<{ card: FriendProfile; online: boolean; id: number } | null>(null);
  const showProfile = (entry: SocialEntry, seedTime?: string | null) =>
    setProfile({ card: friendProfileOf(entry, lang, seedTime), online: entry?.is_online === true, id: Number(entry?.user_id) });
  const friendOf = (id: number) => s.lists.friends.find((f) => f.user_id === id);

  const tabs = s.friendTabs.map((id) => {
    const known = friendOf(id) ?? (s.selected?.user_id === id ? s.selected : undefined);
    const entry = known ?? { user_id: id, user_name: `Friend #${id}`, companion_name: DEFAULT_PET_NAME };
    const name = typeof entry.user_name === 'string' && entry.user_name.trim() !== '' ? entry.user_name : `Friend #${id}`;
    return { id, name, avatar: <SocialAvatar entry={entry} language={lang} size={24} onClick={() => showProfile(entry)} /> };
  });
  const id = s.activeFriend;
  const chat: FriendChat = {
    tabs,
    active: id === null ? null : { id, friend: s.selected, messages: s.threads[id] ?? [], loading: s.chatLoading },
    sending: s.sending,
    selectTab: s.selectTab,
    closeTab: s.closeTab,
    showPetThread: s.showPetThread,
    send: () => void s.actions.send(),
    layer: profile && (
      <FriendProfileCard
        profile={profile.card}
        language={lang}
        online={profile.online}
        isFriend={friendOf(profile.id) !== undefined}
        onOpenChat={() => {
          const f = friendOf(profile.id);
          setProfile(null);
          if (f) s.openThread(f);
        }}
        onClose={() => setProfile(null)}
      />
    ),
  };
  return <SessionContext.Provider value={{ ...s, showProfile }}>{p.children(chat)}</SessionContext.Provider>;
}
