// The first screen of a new pet: a movable, resizable card with the form that brings it to life.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { isShellPresent } from '../../bridge/core';
import { pickFile } from '../../bridge/dialog';
import { loadBackupFile } from '../../components/backupFile';
import { cardInputClass, Field } from '../../components/form';
import type { OnboardingProps } from '../../controller/contracts';
import { t } from '../../types/language';
import { takeChars } from '../../types/text';
import {
  COMMUNICATION_STYLES,
  fitCard,
  holdsCard,
  INITIAL_CARD,
  initialForm,
  LIMITS,
  PERSONALITY_STYLES,
  shownPetName,
  submitRecord,
  type CardRect,
  type FormState,
} from './onboardingForm';
import { onboardingTexts, type OnboardingKey } from './onboardingTexts';
import { VOICE_PROFILES } from '../../types/voices';

const VOICE_KEYS: Record<string, OnboardingKey> = {
  robot_f1: 'voiceRobotF1',
  robot_f2: 'voiceRobotF2',
  robot_m1: 'voiceRobotM1',
  robot_m2: 'voiceRobotM2',
  robot_x1: 'voiceRobotX1',
};
const PERSONALITY_KEYS: Record<string, OnboardingKey> = {
  work: 'personalitySupportive',
  heart: 'personalityPlayful',
  balance: 'personalityFocused',
};
const COMMUNICATION_KEYS: Record<string, OnboardingKey> = {
  formal: 'communicationFormal',
  casual: 'communicationCasual',
  slang: 'communicationSlang',
};
const CAPABILITIES: OnboardingKey[] = [
  'capabilityFeelings',
  'capabilityCurhat',
  'capabilityWork',
  'capabilityChat',
  'capabilityDesktop',
  'capabilityWeb',
  'capabilityFiles',
  'capabilityFun',
  'capabilityGrowth',
  'capabilityBond',
  'capabilityEvolution',
];
const PRIVACY: OnboardingKey[] = ['privacyPointLocal', 'privacyPointChat', 'privacyPointCloud', 'privacyPointControl'];

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

interface Gesture {
  kind: 'move' | 'resize';
  pointerId: number;
  startX: number;
  startY: number;
  start: CardRect;
}

// The card keeps the size it wants (its first size, then what the user resized it to) apart
// from the size the window leaves it, so a small window never shrinks it for good.
function useCard() {
  const wanted = useRef<CardRect>(INITIAL_CARD);
  const [card, setCard] = useState<CardRect>(() => fitCard(INITIAL_CARD, windowSize(), true));
  const [visible, setVisible] = useState(false);
  const moved = useRef(false);
  const gesture = useRef<Gesture | null>(null);

  useEffect(() => {
    const fit = () => {
      const win = windowSize();
      setCard((c) => fitCard({ ...c, width: wanted.current.width, height: wanted.current.height }, win, !moved.current));
      // In the shell, shown from the first fit in a window that holds the card: not in the
      // compact window it opens from.
      if (!isShellPresent() || holdsCard(win)) setVisible(true);
    };
    fit();
    window.addEventListener('resize', fit);
    return () => window.removeEventListener('resize', fit);
  }, []);

  const begin = (kind: Gesture['kind']) => (e: ReactPointerEvent<HTMLElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    gesture.current = { kind, pointerId: e.pointerId, startX: e.clientX, startY: e.clientY, start: card };
  };
  const move = (e: ReactPointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== e.pointerId) return;
    const dx = e.clientX - g.startX;
    const dy = e.clientY - g.startY;
    const next =
      g.kind === 'move'
        ? { ...g.start, x: g.start.x + dx, y: g.start.y + dy }
        : { ...g.start, width: g.start.width + dx, height: g.start.height + dy };
    if (g.kind === 'move') moved.current = true;
    const fitted = fitCard(next, windowSize(), false);
    if (g.kind === 'resize') wanted.current = fitted;
    setCard(fitted);
  };
  const end = (e: ReactPointerEvent<HTMLElement>) => {
    if (gesture.current?.pointerId === e.pointerId) gesture.current = null;
  };
  const recentre = () => {
    moved.current = false;
    setCard((c) => fitCard(c, windowSize(), true));
  };
  return { card, visible, begin, move, end, recentre };
}

export default function OnboardingScreen(props: OnboardingProps) {
  const [form, setForm] = useState<FormState>(() => initialForm(props));
  const [localError, setLocalError] = useState<string | null>(null);
  const [backupMessage, setBackupMessage] = useState<string | null>(null);
  const { card, visible, begin, move, end, recentre } = useCard();

  const petName = shownPetName(form.nickname, props.defaultKivoroName);
  const texts = onboardingTexts(form.language, petName);

  const set = useCallback(<K extends keyof FormState>(key: K, value: FormState[K]) => setForm((f) => ({ ...f, [key]: value })), []);
  const setAccount = (key: 'username' | 'password' | 'confirm', value: string, limit: number) => {
    set(key, takeChars(value, limit));
    setLocalError(null);
  };

  const submit = () => {
    if (props.submitting) return;
    const result = submitRecord(form, props.requireAccount);
    if ('error' in result) {
      setLocalError(result.error);
      return;
    }
    setLocalError(null);
    props.onSubmit(result.record);
  };

  const loadBackup = async () => {
    if (!props.onImportBackup) return;
    const loaded = await loadBackupFile(form.language, pickFile, props.onImportBackup);
    if (loaded) setBackupMessage(loaded.message);
  };

  const error = localError ?? props.submitError;
  const option = (value: string, key: OnboardingKey) => (
    <option key={value} value={value}>
      {texts[key]}
    </option>
  );

  return (
    <section
      data-testid="kivoro-onboarding"
      data-kivoro-chat-panel="true"
      className="poddo-panel-enter absolute flex flex-col overflow-hidden rounded-2xl border border-sky-300/30 bg-slate-950 text-sm text-sky-50 shadow-xl transition-opacity duration-200"
      style={{ left: card.x, top: card.y, width: card.width, height: card.height, opacity: visible ? 1 : 0 }}
    >
      <header
        className="flex cursor-move touch-none select-none items-center justify-between border-b border-sky-300/20 px-4 py-2 text-xs text-sky-200/80"
        onPointerDown={begin('move')}
        onPointerMove={move}
        onPointerUp={end}
        onPointerCancel={end}
        onDoubleClick={recentre}
      >
        <span>{t({ id: 'Seret Panel', en: 'Drag Panel' }, form.language)}</span>
        <span>{t({ id: 'Resize dari pojok', en: 'Resize from corner' }, form.language)}</span>
      </header>
      <form
        className="flex flex-1 flex-col gap-3 overflow-y-auto px-4 py-3"
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        {/* At the top, so a notice the screen opens with (an account reset's result) is seen. */}
        {props.submitNotice && (
          <p className="rounded-lg bg-emerald-400/15 px-2 py-1 text-emerald-200" data-testid="kivoro-onboarding-notice">
            {props.submitNotice}
          </p>
        )}
        <span className="self-start rounded-full bg-sky-400/20 px-2 py-0.5 text-[11px] font-semibold uppercase tracking-wide">{texts.bootBadge}</span>
        <h1 className="text-xl font-bold">{texts.title}</h1>
        <p className="text-sky-100/85">{texts.subtitle}</p>

        <div className="rounded-xl border border-emerald-300/25 bg-emerald-400/5 p-3">
          <h2 className="font-semibold">{texts.privacyTitle}</h2>
          <ul className="mt-1 list-disc space-y-0.5 pl-5 text-xs">
            {PRIVACY.map((k) => (
              <li key={k}>{texts[k]}</li>
            ))}
          </ul>
        </div>

        <div>
          <h2 className="font-semibold">{texts.capabilitiesTitle}</h2>
          <p className="text-xs text-sky-100/80">{texts.capabilitiesDesc}</p>
          <ul className="mt-1 list-disc space-y-0.5 pl-5 text-xs">
            {CAPABILITIES.map((k) => (
              <li key={k}>{texts[k]}</li>
            ))}
          </ul>
        </div>

        <Field label={texts.language}>
          <div className="flex gap-2">
            {(['id', 'en'] as const).map((lang) => (
              <button
                key={lang}
                type="button"
                data-testid={`kivoro-onboarding-lang-${lang}`}
                aria-pressed={form.language === lang}
                className={`flex-1 rounded-lg border px-2 py-1.5 ${form.language === lang ? 'border-sky-300 bg-sky-500/40' : 'border-sky-300/25 bg-white/5'}`}
                onClick={() => set('language', lang)}
              >
                {t({ id: texts.idLabel, en: texts.enLabel }, lang)}
              </button>
            ))}
          </div>
        </Field>

        <div className="flex flex-col gap-2 rounded-xl border border-sky-300/25 p-3">
          <h2 className="font-semibold">{texts.accountTitle}</h2>
          <p className="text-xs text-sky-100/80">{texts.accountHelp}</p>
          <div className="flex gap-2">
            {(['register', 'login'] as const).map((mode) => (
              <button
                key={mode}
                type="button"
                aria-pressed={form.authMode === mode}
                className={`flex-1 rounded-lg border px-2 py-1 text-xs ${form.authMode === mode ? 'border-sky-300 bg-sky-500/40' : 'border-sky-300/25 bg-white/5'}`}
                onClick={() => set('authMode', mode)}
              >
                {mode === 'register' ? texts.authModeRegister : texts.authModeLogin}
              </button>
            ))}
          </div>
          <Field label={texts.username}>
            <input
              className={cardInputClass}
              data-testid="kivoro-onboarding-username"
              value={form.username}
              autoCapitalize="none"
              autoCorrect="off"
              spellCheck={false}
              placeholder={texts.usernamePlaceholder}
              onChange={(e) => setAccount('username', e.target.value, LIMITS.username)}
            />
          </Field>
          <Field label={texts.password}>
            <input
              className={cardInputClass}
              type="password"
              data-testid="kivoro-onboarding-password"
              value={form.password}
              placeholder={texts.passwordPlaceholder}
              onChange={(e) => setAccount('password', e.target.value, LIMITS.password)}
            />
          </Field>
          {form.authMode === 'register' && (
            <Field label={texts.confirmPassword}>
              <input
                className={cardInputClass}
                type="password"
                data-testid="kivoro-onboarding-confirm"
                value={form.confirm}
                placeholder={texts.confirmPasswordPlaceholder}
                onChange={(e) => setAccount('confirm', e.target.value, LIMITS.password)}
              />
            </Field>
          )}
        </div>

        <Field label={texts.displayName}>
          <input
            className={cardInputClass}
            data-testid="kivoro-onboarding-user-name"
            value={form.displayName}
            placeholder={texts.displayNamePlaceholder}
            onChange={(e) => set('displayName', takeChars(e.target.value, LIMITS.displayName))}
          />
        </Field>
        <Field label={texts.aboutYou}>
          <textarea
            className={cardInputClass}
            rows={3}
            data-testid="kivoro-onboarding-about"
            value={form.about}
            placeholder={texts.aboutYouPlaceholder}
            onChange={(e) => set('about', takeChars(e.target.value, LIMITS.about))}
          />
        </Field>
        <Field label={texts.poddoName}>
          <input
            className={cardInputClass}
            data-testid="kivoro-onboarding-pet-name"
            value={form.nickname}
            placeholder={texts.poddoNamePlaceholder}
            onChange={(e) => set('nickname', takeChars(e.target.value, LIMITS.nickname))}
          />
        </Field>

        <Field label={texts.voice}>
          <div className="flex gap-2">
            <select
              className={`${cardInputClass} flex-1`}
              data-testid="kivoro-onboarding-voice"
              value={form.voice}
              onChange={(e) => set('voice', e.target.value)}
            >
              {VOICE_PROFILES.map((v) => option(v, VOICE_KEYS[v]))}
            </select>
            <button
              type="button"
              className="rounded-lg border border-sky-300/30 px-3 text-xs disabled:opacity-50"
              disabled={props.submitting || props.previewingVoice}
              onClick={() => props.onPreviewVoice({ language: form.language, voice_profile: form.voice, poddo_name: petName })}
            >
              {props.previewingVoice ? texts.voicePlaying : texts.voiceTest}
            </button>
          </div>
        </Field>
        <Field label={texts.personality}>
          <select
            className={cardInputClass}
            data-testid="kivoro-onboarding-personality"
            value={form.personality}
            onChange={(e) => set('personality', e.target.value)}
          >
            {PERSONALITY_STYLES.map((v) => option(v, PERSONALITY_KEYS[v]))}
          </select>
        </Field>
        <Field label={texts.communicationStyle}>
          <select
            className={cardInputClass}
            data-testid="kivoro-onboarding-communication"
            value={form.communication}
            onChange={(e) => set('communication', e.target.value)}
          >
            {COMMUNICATION_STYLES.map((v) => option(v, COMMUNICATION_KEYS[v]))}
          </select>
        </Field>

        {(
          [
            ['muted', texts.muted, texts.mutedHelp],
            ['soundEffects', texts.soundEffects, texts.soundEffectsHelp],
          ] as const
        ).map(([key, label, help]) => (
          <label key={key} className="flex items-start gap-2">
            <input
              type="checkbox"
              className="mt-1"
              data-testid={`kivoro-onboarding-${key}`}
              checked={form[key]}
              onChange={(e) => set(key, e.target.checked)}
            />
            <span>
              <span className="block">{label}</span>
              <span className="block text-xs text-sky-100/70">{help}</span>
            </span>
          </label>
        ))}

        <div className="flex flex-col gap-1 rounded-xl border border-sky-300/25 p-3">
          <h2 className="font-semibold">{texts.loadBackup}</h2>
          <p className="text-xs text-sky-100/80">{texts.loadBackupHelp}</p>
          <button
            type="button"
            data-testid="kivoro-onboarding-load-backup"
            className="self-start rounded-lg border border-sky-300/30 px-3 py-1 text-xs disabled:opacity-50"
            disabled={props.submitting || props.backupBusy || !props.onImportBackup}
            onClick={() => void loadBackup()}
          >
            {props.backupBusy ? '...' : texts.loadBackupButton}
          </button>
          {backupMessage && (
            <p className="whitespace-pre-wrap text-xs" data-testid="kivoro-onboarding-backup-message">
              {backupMessage}
            </p>
          )}
        </div>

        <button
          type="submit"
          data-testid="kivoro-onboarding-start"
          className="rounded-xl bg-sky-500/80 px-3 py-2 font-semibold disabled:opacity-60"
          disabled={props.submitting}
        >
          {props.submitting ? '...' : texts.action}
        </button>
        {error && (
          <p className="text-rose-300" data-testid="kivoro-onboarding-error">
            {error}
          </p>
        )}
      </form>
      <div
        role="presentation"
        data-testid="kivoro-onboarding-resize"
        aria-label={t({ id: 'Ubah ukuran panel onboarding', en: 'Resize onboarding panel' }, form.language)}
        title={t({ id: 'Ubah ukuran panel onboarding', en: 'Resize onboarding panel' }, form.language)}
        className="absolute bottom-1 right-1 flex h-5 w-5 cursor-se-resize touch-none select-none items-center justify-center rounded-md bg-sky-400/20 text-[11px] text-sky-100/80"
        onPointerDown={begin('resize')}
        onPointerMove={move}
        onPointerUp={end}
        onPointerCancel={end}
      >
        ↘
      </div>
    </section>
  );
}
