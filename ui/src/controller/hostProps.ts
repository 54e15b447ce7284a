// The inputs and callbacks handed to the panel and the onboarding screen.
import { evolutionStageName } from '../avatar/evolution';
import { shellUpdatesAvailable, shellUpdatesFromPackage } from '../shell/shell';
import { languageOf } from '../types/language';
import { DEFAULT_PET_NAME, petNameOf } from '../types/names';
import { outputVolumeOf, speechRateOf } from '../types/preferences';
import type { AudioDevicesSnapshot, CloudSocialPort, CloudStatusSnapshot, CompanionPanelProps, ControllerApi, OnboardingProps, SocialCalls } from './contracts';
import type { HostActions } from './hooks/useHostActions';
import type { ControllerCore } from './hooks/useControllerCore';

function bindSocial(social: CloudSocialPort, api: ControllerApi): SocialCalls {
  const bound: Record<string, unknown> = {};
  for (const [name, call] of Object.entries(social)) bound[name] = (...rest: unknown[]) => (call as (...a: unknown[]) => unknown)(api, ...rest);
  return bound as SocialCalls;
}

export function panelPropsOf(core: ControllerCore, actions: HostActions, cloud: CloudStatusSnapshot, devices: AudioDevicesSnapshot): CompanionPanelProps {
  const { api, ports, state: s, derived } = core;
  const { savePreferences } = actions;
  return {
    messages: s.messages,
    profile: s.profile,
    config: s.config,
    input: s.input,
    attachments: s.attachments,
    attachmentsBusy: s.attachmentsBusy,
    thinking: s.sending,
    alwaysOnTop: derived.alwaysOnTop,
    savingPreferences: s.savingPreferences,
    preferencesSaveFailed: s.preferencesSaveFailed,
    petActionLoading: s.petActionLoading,
    ttsAvailable: typeof window !== 'undefined' && 'speechSynthesis' in window && derived.speechAllowed,
    sttAvailable: ports.voice.captureAvailable() && derived.chatAllowed,
    networkOnline: s.online,
    listening: s.listening,
    alwaysListeningMic: s.alwaysOnMic,
    audioInputDevices: devices.inputs,
    audioOutputDevices: devices.outputs,
    audioInputDetectedCount: devices.inputCount,
    audioOutputDetectedCount: devices.outputCount,
    audioOutputSupported: devices.outputSupported,
    evolutionTier: derived.evolution.tier,
    evolutionName: evolutionStageName(derived.evolution.visual, s.config.language),
    nextEvolutionLevel: derived.evolution.nextTierLevel,
    characterScale: derived.characterScale,
    placement: s.panelSide,
    panelSize: s.panelSize,
    featureFlags: s.featureFlags,
    patchNotes: cloud.patchNotes,
    leaderboard: cloud.leaderboard,
    cloudConfigured: ports.cloud.isConfigured(),
    backupBusy: false,
    resetAccountBusy: false,
    feedbackSubmitting: false,
    cloudAuthState: cloud.account,
    authBusy: cloud.authBusy,
    appCurrentVersion: s.appVersion,
    appLatestVersion: cloud.latestVersion,
    appUpdateChecking: cloud.updateChecking,
    appUpdateNotice: cloud.updateNotice,
    appUpdatesUnavailable: core.inShell && !shellUpdatesAvailable(),
    appUpdatesFromPackage: core.inShell && shellUpdatesFromPackage(),
    onInputChange: (text) => api.setInput(text),
    onSubmit: () => void actions.sendTurn(api.state().input, api.state().attachments, false),
    onPickAttachments: (files) => void ports.chat.addChatAttachments(api, files),
    onRemoveAttachment: (id) => api.setAttachments(api.state().attachments.filter((a) => a.id !== id)),
    onToggleAlwaysOnTop: actions.toggleAlwaysOnTop,
    onToggleMute: actions.toggleMute,
    onToggleSoundEffects: actions.toggleSoundEffects,
    onToggleAutoStart: actions.toggleAutoStart,
    onChangeLanguage: (language) => savePreferences({ language: languageOf(language) }, 'Failed to update language'),
    onChangeVoiceProfile: (voice) => savePreferences({ voice_profile: voice }, 'Failed to update voice profile'),
    onChangePersonalityStyle: (style) => savePreferences({ personality_style: style }, 'Failed to update personality style'),
    onChangeCommunicationStyle: (style) => savePreferences({ communication_style: style }, 'Failed to update communication style'),
    onSaveDisplayName: (name) => savePreferences({ user_name: name.trim() || null }, 'Failed to update display name'),
    onSaveUserAbout: (about) => savePreferences({ user_about: about.trim() || null }, 'Failed to update user about'),
    onSaveKivoroName: (name) => savePreferences({ poddo_name: name.trim() || DEFAULT_PET_NAME }, 'Failed to update Kivoro name'),
    onPetAction: actions.petAction,
    onPreviewVoice: () => ports.speech.previewVoice(api) ?? Promise.resolve('not_played'),
    onVoicePressStart: () => ports.voice.startVoiceTurn(api, 'manual'),
    onVoicePressEnd: () => ports.voice.endVoiceTurn(api),
    onToggleAlwaysListeningMic: () => ports.voice.setAlwaysOnMic(api, !api.state().alwaysOnMic),
    onChangeMicInputDevice: (id) =>
      void (ports.voice.chooseMicrophone?.(api, id) ?? savePreferences({ mic_input_device_id: id }, 'Failed to update mic input device')),
    onChangeSpeakerOutputDevice: (id) =>
      void (ports.voice.chooseSpeaker?.(api, id) ?? savePreferences({ speaker_output_device_id: id }, 'Failed to update speaker output device')),
    onRequestMicrophonePermission: () => void ports.voice.requestMicrophonePermission?.(api),
    onChangeOutputVolume: (volume) => void savePreferences({ output_volume: outputVolumeOf(volume) }, 'Failed to update output volume'),
    onChangeSpeechRate: (rate) => void savePreferences({ speech_rate: speechRateOf(rate) }, 'Failed to update speech rate'),
    onPanelSizeChange: actions.changePanelSize,
    onChangeCharacterScale: actions.changeCharacterScale,
    onRefreshLeaderboard: () => ports.timers.leaderboard?.(api),
    onExportBackup: () => ports.flows.exportBackup(api),
    onImportBackup: (file) => ports.flows.importBackup(api, file),
    onResetAccount: async () => {
      const result = await ports.flows.resetAccount(api);
      // A reset switches the always-on microphone off like muting: a running automatic turn ends.
      if (result.ok) ports.voice.setAlwaysOnMic(api, false);
      // The panel closed with the reset, so its result is told on the onboarding screen.
      if (result.ok) core.store.set({ onboardingNotice: result.message, onboardingError: null });
      return result;
    },
    onSubmitFeedback: (feedback) => ports.cloud.submitFeedback(api, feedback),
    onCloudAuthRegister: (form) => ports.cloud.register(api, form),
    onCloudAuthLogin: (form) => ports.cloud.login(api, form),
    onCloudAuthLogout: () => ports.cloud.logout(api),
    onCheckAppUpdate: () => void ports.cloud.checkUpdate(api, true),
    onMiniGameOpenChange: (open) => core.store.set({ miniGameOpen: open }),
    onClose: () => api.setPanelOpen(false),
    overlays: ports.overlays,
    friendChat: ports.friendChat,
    social: bindSocial(ports.cloud.social, api),
  };
}

export function onboardingPropsOf(core: ControllerCore, actions: HostActions): OnboardingProps {
  const { api, ports, state: s } = core;
  return {
    submitting: s.onboardingSubmitting,
    submitError: s.onboardingError,
    submitNotice: s.onboardingNotice,
    requireAccount: ports.cloud.isConfigured(),
    previewingVoice: s.previewingVoice,
    backupBusy: false,
    defaultLanguage: s.config.language,
    defaultKivoroName: petNameOf(s.config),
    defaultVoiceProfile: s.config.voice_profile,
    defaultPersonalityStyle: s.config.personality_style,
    defaultCommunicationStyle: s.config.communication_style,
    onPreviewVoice: (choice) => actions.previewOnboardingVoice(choice),
    onImportBackup: (file) => ports.flows.importBackup(api, file),
    onSubmit: (form) => void actions.submitOnboarding(form),
  };
}
