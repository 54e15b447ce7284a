// A minimal onboarding screen: language, names, and the start button.
import { useState } from 'react';
import type { OnboardingProps } from '../../controller/contracts';
import { languageOf, pickText } from '../../types/language';

export default function OnboardingPlaceholder(props: OnboardingProps) {
  const [language, setLanguage] = useState<string>(languageOf(props.defaultLanguage));
  const [userName, setUserName] = useState('');
  const [petName, setPetName] = useState(props.defaultKivoroName);
  const text = (id: string, en: string) => pickText(language, id, en);
  return (
    <form
      data-testid="kivoro-onboarding"
      className="poddo-panel-enter absolute inset-x-0 bottom-2 mx-auto flex w-[420px] max-w-[calc(100%-16px)] flex-col gap-2 rounded-2xl border border-sky-300/30 bg-slate-950/85 p-4 text-sm text-sky-50 shadow-xl"
      onSubmit={(e) => {
        e.preventDefault();
        if (props.submitting) return;
        props.onSubmit({
          language,
          user_name: userName.trim(),
          user_about: '',
          poddo_name: petName.trim() || 'Kivoro',
          muted: false,
          sound_effects_enabled: true,
          voice_profile: props.defaultVoiceProfile,
          personality_style: props.defaultPersonalityStyle,
          communication_style: props.defaultCommunicationStyle,
          auth_mode: 'register',
          account_username: '',
          account_password: '',
        });
      }}
    >
      <label className="flex items-center justify-between gap-2">
        <span>{text('Bahasa', 'Language')}</span>
        <select className="rounded bg-white/10 px-2 py-1" value={language} onChange={(e) => setLanguage(e.target.value)}>
          <option value="id">Bahasa Indonesia</option>
          <option value="en">English</option>
        </select>
      </label>
      <input
        className="rounded bg-white/10 px-2 py-1"
        value={userName}
        onChange={(e) => setUserName(e.target.value)}
        placeholder={text('Nama kamu', 'Your name')}
      />
      <input
        className="rounded bg-white/10 px-2 py-1"
        value={petName}
        onChange={(e) => setPetName(e.target.value)}
        placeholder={text('Nama companion', 'Companion name')}
      />
      {props.submitError && <p className="text-rose-300">{props.submitError}</p>}
      <button type="submit" data-testid="kivoro-onboarding-start" className="rounded-lg bg-sky-500/80 px-3 py-1.5" disabled={props.submitting}>
        {text('Mulai', 'Start')}
      </button>
    </form>
  );
}
