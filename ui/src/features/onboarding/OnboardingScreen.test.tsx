import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { OnboardingProps } from '../../controller/contracts';
import OnboardingScreen from './OnboardingScreen';
import { newTestRoot } from '../../testing/render';

function props(over: Partial<OnboardingProps>): OnboardingProps {
  return {
    submitting: false,
    submitError: null,
    submitNotice: null,
    requireAccount: false,
    previewingVoice: false,
    backupBusy: false,
    defaultLanguage: 'en',
    defaultKivoroName: 'Kivoro',
    defaultVoiceProfile: 'robot_f1',
    defaultPersonalityStyle: 'balance',
    defaultCommunicationStyle: 'casual',
    onPreviewVoice: () => {},
    onImportBackup: async () => ({ ok: true, message: '' }),
    onSubmit: () => {},
    ...over,
  };
}

describe('the onboarding voice test', () => {
  // The name typed in the form, not the stored one, goes to the preview.
  it.each([
    ['  Rani ', 'Rani'],
    ['', 'Kivoro'],
  ])('passes the nickname %j as %j', async (typed, name) => {
    const preview = vi.fn();
    const view = newTestRoot();
    await act(async () => view.root.render(<OnboardingScreen {...props({ onPreviewVoice: preview })} />));
    const field = view.container.querySelector('[data-testid="kivoro-onboarding-pet-name"]') as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, typed);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const button = [...view.container.querySelectorAll('button')].find((b) => b.textContent === 'Test Voice') as HTMLButtonElement;
    await act(async () => button.click());
    expect(preview).toHaveBeenCalledWith({ language: 'en', voice_profile: 'robot_f1', poddo_name: name });
    view.remove();
  });
});
