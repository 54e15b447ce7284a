// The panel's full-panel views, from the features that build them.
import type { PanelOverlayProps, PanelOverlays } from './controller/contracts';
import { MiniGameCenter } from './features/games';
import { SettingsScreen } from './features/settings';
import { LeaderboardView, SocialOverlay } from './features/social';
import { petNameOf } from './types/names';

function SettingsOverlay(p: PanelOverlayProps) {
  return <SettingsScreen {...p} onDone={p.onCloseOverlay} onNotice={p.showNotice} />;
}

// A mini-game win stays on the panel's notice line this long.
const WIN_NOTICE_MS = 3_200;

function MiniGameOverlay(p: PanelOverlayProps) {
  return (
    <MiniGameCenter
      config={p.config}
      companionName={petNameOf(p.config)}
      busy={p.petActionLoading || p.thinking}
      onRewardPlay={() => p.onPetAction('play')}
      onNotify={(text) => p.showNotice(text, WIN_NOTICE_MS)}
      onClose={p.onCloseOverlay}
    />
  );
}

export const panelOverlays = {
  settings: SettingsOverlay,
  miniGame: MiniGameOverlay,
  social: SocialOverlay,
  leaderboard: LeaderboardView,
} satisfies PanelOverlays;
