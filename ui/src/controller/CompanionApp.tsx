// The root of the web UI: draws the pet with its bubble, label and quick-chat field and hosts
// the panel and onboarding; each job of the controller runs in its own hook.
import { CompanionAvatar } from '../avatar/CompanionAvatar';
import { emotionLabel, normalizeUiEmotion } from '../types/emotions';
import { notice } from '../types/notices';
import { clamp } from '../types/numbers';
import { COMPACT_PET_TOP } from './constants';
import type { ControllerPorts } from './contracts';
import {
  activityProgress,
  bodyAnimationClass,
  feedingBadgeText,
  labelInCapitals,
  labelMood,
  labelSizeStep,
  shownEmotion,
  statusLabel,
} from './display';
import { useAttention, useOwnMotionAtRest } from './hooks/useAttention';
import { useBubble } from './hooks/useBubble';
import { useClockTimers } from './hooks/useClockTimers';
import { useCloudWiring } from './hooks/useCloudWiring';
import { useConnectivity } from './hooks/useConnectivity';
import { useDesktopNotice } from './hooks/useDesktopNotice';
import { useDialogLanguage } from './hooks/useDialogLanguage';
import { useControllerCore } from './hooks/useControllerCore';
import { useCursorIgnore } from './hooks/useCursorIgnore';
import { useEmotionLife } from './hooks/useEmotionLife';
import { usePetGestures } from './hooks/useGestures';
import { useHostActions } from './hooks/useHostActions';
import { useLifeTimers } from './hooks/useLifeTimers';
import { usePassThrough } from './hooks/usePassThrough';
import { useProactivePolls } from './hooks/useProactivePolls';
import { useShellDrop } from './hooks/useShellDrop';
import { useStartup } from './hooks/useStartup';
import { useUnload } from './hooks/useUnload';
import { useVoiceShortcut } from './hooks/useVoiceShortcut';
import { useWindowMode } from './hooks/useWindowMode';
import { onboardingPropsOf, panelPropsOf } from './hostProps';
import { useVoiceDevices } from './hooks/useVoiceDevices';
import PetStatus from './PetStatus';
import QuickChat from './QuickChat';
import SparkLayer from './SparkLayer';
import SpeechBubble from './SpeechBubble';

export interface CompanionAppProps {
  // Built by main.tsx from the features.
  ports: ControllerPorts;
}

export default function CompanionApp({ ports }: CompanionAppProps) {
  const core = useControllerCore(ports);
  const setIgnore = useCursorIgnore();
  // The effects run in this order, on mount and on unmount alike.
  useStartup(core);
  const windowMode = useWindowMode(core, setIgnore);
  usePassThrough(core, setIgnore);
  useBubble(core);
  useEmotionLife(core);
  useAttention(core);
  useClockTimers(core);
  useProactivePolls(core);
  useLifeTimers(core);
  useConnectivity(core);
  useDesktopNotice(core);
  useDialogLanguage(core);
  useVoiceShortcut(core);
  useShellDrop(core);
  useUnload(core);
  const cloud = useCloudWiring(core);
  const gestures = usePetGestures(core, setIgnore, windowMode);
  const actions = useHostActions(core);
  const devices = useVoiceDevices(core, actions.savePreferences);

  const { api, refs, state } = core;
  const { petSize, characterScale, activity, activityIdle, evolution, feeding } = core.derived;
  const { emotion, sending, listening, profile, config, input, online, panelOpen, onboardingNeeded } = state;

  const shown = normalizeUiEmotion(
    shownEmotion({ emotion, performing: state.performanceKind !== null, sending, listening, activity, profileMood: profile?.mood }, normalizeUiEmotion),
  );
  const body = useOwnMotionAtRest(state, shown);

  if (state.loading) {
    return <main className="h-full w-full" onContextMenu={(e) => e.preventDefault()} />;
  }

  const center = state.petCenter ?? { x: state.viewport.width / 2, y: petSize / 2 + COMPACT_PET_TOP };
  const petLeft = center.x - petSize / 2;
  const petTop = center.y - petSize / 2;
  const petBottom = petTop + petSize;
  const progress = activityProgress(activity, profile?.activity_until, state.clock);
  const mood = labelMood(emotion, sending, profile?.mood);
  const label = statusLabel({ activityLabel: state.activityLabel, activity, progress, labelMood: mood, language: config.language }, emotionLabel);
  const compact = !panelOpen && !onboardingNeeded;
  const quickOffset = progress !== null ? (online ? 58 : 84) : online ? 34 : 62;
  const quickWidth = Math.round(clamp(petSize - 24, 142, 220));
  const statusBright = input !== '' || progress !== null || !activityIdle;
  const Panel = ports.Panel;
  const Onboarding = ports.Onboarding;

  return (
    <main
      className="kivoro-no-select relative h-full w-full overflow-hidden"
      data-testid="kivoro-main"
      data-mode={compact ? 'compact' : 'expanded'}
      onContextMenu={(e) => e.preventDefault()}
    >
      <SparkLayer sparks={state.sparks} />
      <div
        ref={refs.petSlot}
        data-testid="kivoro-pet-slot"
        className="absolute"
        style={{ left: petLeft, top: petTop, width: petSize, height: petSize }}
      >
        <button
          type="button"
          data-testid="kivoro-pet"
          aria-label="Toggle chat panel"
          draggable={false}
          className="kivoro-character-hitbox kivoro-no-select block h-full w-full cursor-grab touch-none border-0 bg-transparent p-0 outline-none transition-transform duration-200 hover:scale-[1.015]"
          onPointerDown={gestures.onPointerDown}
          onPointerMove={gestures.onPointerMove}
          onPointerUp={gestures.onPointerUp}
          onPointerCancel={gestures.onPointerCancel}
          onClick={gestures.onClick}
          onDoubleClick={gestures.onDoubleClick}
          onDragStart={(e) => e.preventDefault()}
        >
          <div
            className={`kivoro-outer-motion h-full w-full ${bodyAnimationClass(body.performanceKind, body.moveKind, activity)}`}
            data-testid="kivoro-pet-body"
          >
            <CompanionAvatar emotion={body.face} size={petSize} activityState={activity} evolution={evolution.visual} />
          </div>
        </button>
      </div>
      {state.bubble && <SpeechBubble ref={refs.bubbleEl} text={state.bubble.text} view={state.bubbleView} windowWidth={state.viewport.width} />}
      <PetStatus
        label={label}
        labelRef={refs.statusLabel}
        capitals={labelInCapitals(label, progress !== null)}
        sizeStep={labelSizeStep(characterScale)}
        bright={statusBright}
        feedingBadge={feeding ? feedingBadgeText(state.feedingPhase, config.language) : null}
        offlineBadge={online ? null : notice(config, 'offlineBadge')}
        progress={progress}
        style={{ left: center.x, top: petBottom + 2 }}
      />
      {compact && (
        <QuickChat
          ref={refs.quickChat}
          value={input}
          placeholder={notice(config, 'quickChat')}
          disabled={sending || onboardingNeeded}
          width={quickWidth}
          style={{ left: center.x, top: petBottom + quickOffset }}
          onChange={(text) => api.setInput(text)}
          onFocus={() => {
            api.markInteraction();
            void setIgnore(false);
          }}
          onSubmit={() => void actions.sendTurn(api.state().input, [], true)}
        />
      )}
      {panelOpen && <Panel {...panelPropsOf(core, actions, cloud, devices)} petBox={{ left: petLeft, top: petTop, width: petSize, height: petSize }} />}
      {onboardingNeeded && <Onboarding {...onboardingPropsOf(core, actions)} />}
    </main>
  );
}
