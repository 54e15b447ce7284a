// The social overlay: the social view over the panel. Without a cloud or a sign-in it only says
// why and closes. Friend threads open in the panel's chat area.
import { useEffect } from 'react';
import type { PanelOverlayProps } from '../../controller/contracts';
import { t } from '../../types/language';
import { useSocialSession } from './FriendChatScope';
import { SocialListView } from './SocialListView';

// The notice the social button gives instead of opening, or null when it may open.
export function socialButtonNotice(p: Pick<PanelOverlayProps, 'cloudConfigured' | 'cloudAuthState' | 'config'>): string | null {
  if (!p.cloudConfigured) return t({ id: 'Cloud belum aktif, jadi fitur teman belum tersedia.', en: 'Cloud is not enabled yet, so social features are unavailable.' }, p.config);
  if (!p.cloudAuthState.authenticated)
    return t(
      {
        id: 'Login akun cloud dulu biar bisa cari teman dan chat sesama user Kivoro.',
        en: 'Please login to your cloud account first to find friends and chat with other Kivoro users.',
      },
      p.config,
    );
  return null;
}

export function SocialOverlay(p: PanelOverlayProps) {
  const s = useSocialSession();
  const refusal = socialButtonNotice(p);
  useEffect(() => {
    if (refusal !== null) {
      p.showNotice(refusal);
      p.onCloseOverlay();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- told and closed once per refusal; the panel's callbacks are new on every render
  }, [refusal]);
  if (refusal !== null || s === null) return null;
  return (
    <div className="relative h-full">
      <SocialListView s={s} language={p.config.language} myUserId={p.cloudAuthState.user_id} onProfile={(e) => s.showProfile(e)} onClose={p.onCloseOverlay} />
    </div>
  );
}
