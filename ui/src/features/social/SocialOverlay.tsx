// The social overlay: the social view and the friend threads opened from it. Without a cloud or
// a sign-in it only says why and closes.
import { useEffect, useState } from 'react';
import type { CloudRecord, PanelOverlayProps } from '../../controller/contracts';
import { pickText } from '../../types/language';
import { FriendProfileCard } from './FriendProfileCard';
import { FriendThread } from './FriendThread';
import { SocialListView } from './SocialListView';
import { friendProfileOf, type FriendProfile } from './socialRules';
import { useSocial } from './useSocial';

// The notice the social button gives instead of opening, or null when it may open.
export function socialButtonNotice(p: Pick<PanelOverlayProps, 'cloudConfigured' | 'cloudAuthState' | 'config'>): string | null {
  if (!p.cloudConfigured) return pickText(p.config, 'Cloud belum aktif, jadi fitur teman belum tersedia.', 'Cloud is not enabled yet, so social features are unavailable.');
  if (!p.cloudAuthState.authenticated)
    return pickText(
      p.config,
      'Login akun cloud dulu biar bisa cari teman dan chat sesama user Kivoro.',
      'Please login to your cloud account first to find friends and chat with other Kivoro users.',
    );
  return null;
}

function SocialBody(p: PanelOverlayProps) {
  const s = useSocial(p);
  const lang = p.config.language;
  const [profile, setProfile] = useState<{ card: FriendProfile; online: boolean; id: number } | null>(null);
  const petThread = !s.viewOpen && s.activeFriend === null;
  useEffect(() => {
    if (petThread) p.onCloseOverlay();
  }, [petThread]);

  const showProfile = (e: CloudRecord) => setProfile({ card: friendProfileOf(e, lang), online: e.is_online === true, id: e.user_id });
  const friendOf = (id: number) => s.lists.friends.find((f) => f.user_id === id);
  return (
    <div className="relative h-full">
      {s.viewOpen ? (
        <SocialListView s={s} language={lang} myUserId={p.cloudAuthState.user_id} onProfile={showProfile} onClose={() => s.setViewOpen(false)} />
      ) : (
        <FriendThread s={s} p={p} onPetThread={s.showPetThread} onOpenSocial={() => s.setViewOpen(true)} />
      )}
      {profile && (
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
      )}
    </div>
  );
}

export function SocialOverlay(p: PanelOverlayProps) {
  const refusal = socialButtonNotice(p);
  useEffect(() => {
    if (refusal !== null) {
      p.showNotice(refusal);
      p.onCloseOverlay();
    }
  }, [refusal]);
  return refusal === null ? <SocialBody {...p} /> : null;
}
