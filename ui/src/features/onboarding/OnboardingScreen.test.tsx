import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it, vi } from 'vitest';
import type { OnboardingProps } from '../../controller/contracts';
import OnboardingScreen from './OnboardingScreen';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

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
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = createRoot(host);
    await act(async () => root.render(<OnboardingScreen {...props({ onPreviewVoice: preview })} />));
    const field = host.querySelector('[data-testid="kivoro-onboarding-pet-name"]') as HTMLInputElement;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, typed);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const button = [...host.querySelectorAll('button')].find((b) => b.textContent === 'Test Voice') as HTMLButtonElement;
    await act(async () => button.click());
    expect(preview).toHaveBeenCalledWith({ language: 'en', voice_profile: 'robot_f1', poddo_name: name });
    act(() => root.unmount());
    host.remove();
  });
});
