// The onboarding screen's inputs and the form it submits.
import type { ComponentType } from 'react';
import type { ActionResult } from './controllerApi';

// The record the onboarding screen submits.
export interface OnboardingForm {
  language: string;
  user_name: string;
  user_about: string;
  poddo_name: string;
  muted: boolean;
  sound_effects_enabled: boolean;
  voice_profile: string;
  personality_style: string;
  communication_style: string;
  auth_mode: 'register' | 'login';
  account_username: string;
  account_password: string;
}

export interface OnboardingProps {
  submitting: boolean;
  submitError: string | null;
  submitNotice: string | null;
  requireAccount: boolean;
  previewingVoice: boolean;
  backupBusy: boolean;
  defaultLanguage: string;
  defaultKivoroName: string;
  defaultVoiceProfile: string;
  defaultPersonalityStyle: string;
  defaultCommunicationStyle: string;
  onPreviewVoice(choice: VoicePreviewChoice): void;
  onImportBackup(file: File): Promise<ActionResult>;
  onSubmit(form: OnboardingForm): void;
}

// The onboarding form's voice test: its language, voice and the pet name as typed.
export interface VoicePreviewChoice {
  language: string;
  voice_profile: string;
  poddo_name: string;
}

export type OnboardingComponent = ComponentType<OnboardingProps>;
