// The settings screen: every preference the user can change after onboarding, the feature
// status, the update check, the cloud account, backup, reset, feedback and the patch notes.
// It only shows values and calls its callbacks; the results come back as notices.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { pickFile } from '../../bridge/dialog';
import { loadBackupFile } from '../../components/backupFile';
import { inputClass, Section } from '../../components/form';
import { BUBBLE_DEFAULT_MS, type ActionResult, type SettingsScreenProps } from '../../controller/contracts';
import { fill, t, type Bilingual } from '../../types/language';
import { petNameOf } from '../../types/names';
import { NOTICES } from '../../types/notices';
import { outputVolumeOf, speechRateOf } from '../../types/preferences';
import { AccountSection } from './AccountSection';
import { autoStartRefusal } from './autoStartRefusals';
import {
  COMMUNICATION_CHOICES,
  deviceChoice,
  FEEDBACK_CATEGORIES,
  LANGUAGE_CHOICES,
  PERSONALITY_CHOICES,
  SETTINGS_NOTICES,
  VOICE_CHOICES,
  type Choice,
} from './settingsTexts';

export interface Notify {
  (text: string, ms?: number): void;
}

// The notice line: the panel's when it gives one (then the screen draws none of its own), else
// the screen's own text with the timer that clears it.
function useNotice(onNotice: SettingsScreenProps['onNotice']): [string | null, Notify] {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<number | null>(null);
  useEffect(() => () => void (timer.current !== null && window.clearTimeout(timer.current)), []);
  const show: Notify = (value, ms) => {
    if (onNotice) {
      onNotice(value, ms ?? 0);
      return;
    }
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
    setText(value);
    if (ms !== undefined) timer.current = window.setTimeout(() => setText(null), ms);
  };
  return [text, show];
}

const buttonClass = 'rounded-lg border border-sky-300/30 bg-sky-500/30 px-3 py-1 text-xs font-semibold disabled:opacity-50';

function ChoiceSelect(props: { testId: string; value: string; choices: Choice[]; language: string; onChange(value: string): void; disabled?: boolean }) {
  return (
    <select
      className={`${inputClass} flex-1`}
      data-testid={props.testId}
      value={props.value}
      disabled={props.disabled}
      onChange={(e) => props.onChange(e.target.value)}
    >
      {props.choices.map((c) => (
        <option key={c.value} value={c.value}>
          {t(c.label, props.language)}
        </option>
      ))}
    </select>
  );
}

// A name form: starts from the stored value and is rebuilt whenever that value changes.
function NameForm(props: {
  testId: string;
  label: string;
  stored: string;
  limit: number;
  lines?: number;
  placeholder?: string;
  busy: boolean;
  saveLabel: string;
  onSave(text: string): void;
}) {
  const [text, setText] = useState(props.stored);
  useEffect(() => setText(props.stored), [props.stored]);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    props.onSave(text);
  };
  const field =
    props.lines !== undefined ? (
      <textarea className={`${inputClass} flex-1`} rows={props.lines} maxLength={props.limit} data-testid={props.testId} value={text} placeholder={props.placeholder} onChange={(e) => setText(e.target.value)} />
    ) : (
      <input className={`${inputClass} flex-1`} maxLength={props.limit} data-testid={props.testId} value={text} placeholder={props.placeholder} onChange={(e) => setText(e.target.value)} />
    );
  return (
    <form className="flex flex-col gap-1" onSubmit={submit}>
      <span className="text-xs text-sky-100/85">{props.label}</span>
      <div className="flex items-start gap-2">
        {field}
        <button type="submit" className={buttonClass} data-testid={`${props.testId}-save`} disabled={props.busy}>
          {props.busy ? '...' : props.saveLabel}
        </button>
      </div>
    </form>
  );
}

export default function SettingsScreen(props: SettingsScreenProps) {
  const { config } = props;
  const lang = config.language;
  // Notices shown when a save or preview ends speak the language of that moment: a language
  // switch has changed it meanwhile.
  const language = useRef(lang);
  language.current = lang;
  const n = (pair: Bilingual<string>) => t(pair, language.current);
  const petName = petNameOf(config);
  const [notice, notify] = useNotice(props.onNotice);
  const [previewing, setPreviewing] = useState(false);
  const [category, setCategory] = useState('general');
  const [feedback, setFeedback] = useState('');
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((t) => window.clearTimeout(t)), []);
  const later = (fn: () => void, ms: number) => timers.current.push(window.setTimeout(fn, ms));

  // A preference saver's end: "Changes saved" only when the core stored it.
  const saved = (pending: Promise<boolean>) =>
    void pending.then(
      (ok) => notify(n(ok ? SETTINGS_NOTICES.saved : SETTINGS_NOTICES.saveFailed), ok ? 2_000 : 3_600),
      () => notify(n(SETTINGS_NOTICES.saveFailed), 3_600),
    );
  const saveName = (start: string, pending: () => Promise<boolean>) => {
    notify(start);
    saved(pending());
  };
  // Auto start's end: the shell's refusal in the person's words (kept until the next notice),
  // else how the save ended.
  const toggleAutoStart = () =>
    void props.onToggleAutoStart(!config.auto_start).then(
      ({ saved: ok, refusal }) => {
        if (refusal !== null) notify(n(autoStartRefusal(refusal)));
        else notify(n(ok ? SETTINGS_NOTICES.saved : SETTINGS_NOTICES.saveFailed), ok ? 2_000 : 3_600);
      },
      () => notify(n(SETTINGS_NOTICES.saveFailed), 3_600),
    );
  const result = (okMs: number, failMs: number) => (r: ActionResult) => r.message && notify(r.message, r.ok ? okMs : failMs);

  const previewVoice = () => {
    if (!props.ttsAvailable || config.muted || previewing) return;
    if (props.featureFlags?.tts_enabled === false) {
      const own = t({ id: props.featureFlags.status_message_id, en: props.featureFlags.status_message_en }, lang);
      notify(typeof own === 'string' && own.trim() ? own : n(SETTINGS_NOTICES.ttsOff), 2_600);
      return;
    }
    setPreviewing(true);
    notify(n(SETTINGS_NOTICES.previewPlaying), 1_700);
    // What is said after the playing notice: only a voice that was heard "played".
    const heard = props.onPreviewVoice().catch(() => 'not_played' as const);
    const waited = new Promise<void>((done) => later(done, 1_800));
    void Promise.all([heard, waited]).then(([result]) => {
      setPreviewing(false);
      if (result === 'no_service') notify(fill(n(NOTICES.noVoiceService), { name: petName }), BUBBLE_DEFAULT_MS);
      else notify(n(SETTINGS_NOTICES.previewPlayed), 2_200);
    });
  };

  const loadBackup = async () => {
    const loaded = await loadBackupFile(lang, pickFile, props.onImportBackup);
    if (loaded) result(3_200, 4_200)(loaded);
  };

  const sendFeedback = async (e: FormEvent) => {
    e.preventDefault();
    const message = feedback.trim();
    if (Array.from(message).length < 5) {
      notify(n(SETTINGS_NOTICES.feedbackShort));
      return;
    }
    if (!props.cloudConfigured) {
      notify(n(SETTINGS_NOTICES.feedbackCloudOff));
      return;
    }
    notify(n(SETTINGS_NOTICES.feedbackSending));
    const ok = await props.onSubmitFeedback({ category, message });
    if (ok) {
      setFeedback('');
      setCategory('general');
    }
    notify(n(ok ? SETTINGS_NOTICES.feedbackSent : SETTINGS_NOTICES.feedbackFailed));
  };

  const switches: Array<{ key: string; label: Bilingual<string>; value: boolean; toggle(): void; disabled?: boolean }> = [
    { key: 'always-on-top', label: { id: 'Selalu di atas', en: 'Always on top' }, value: props.alwaysOnTop, toggle: props.onToggleAlwaysOnTop },
    { key: 'mute', label: { id: 'Mode mute', en: 'Mute mode' }, value: config.muted, toggle: props.onToggleMute },
    { key: 'sound-effects', label: { id: 'Sound effect UI', en: 'UI sound effects' }, value: config.sound_effects_enabled, toggle: props.onToggleSoundEffects },
    {
      key: 'auto-start',
      label: { id: 'Auto boot saat laptop nyala', en: 'Auto start when computer boots' },
      value: Boolean(config.auto_start),
      toggle: toggleAutoStart,
    },
    {
      key: 'always-mic',
      label: { id: 'Mic selalu aktif (hands-free)', en: 'Always-on mic (hands-free)' },
      value: props.alwaysListeningMic,
      toggle: props.onToggleAlwaysListeningMic,
      disabled: !props.sttAvailable || config.muted,
    },
  ];

  const flags = props.featureFlags;
  const flagStatus = flags ? t({ id: flags.status_message_id, en: flags.status_message_en }, lang) : null;
  const hasStatus = flags && (flags.status_message_id != null || flags.status_message_en != null);
  const volume = outputVolumeOf(config.output_volume);
  const rate = speechRateOf(config.speech_rate);
  const busy = props.savingPreferences;
  const backupLabel = (idle: string) => (props.backupBusy ? t({ id: 'Memproses...', en: 'Processing...' }, lang) : idle);

  return (
    <div data-testid="kivoro-settings" className="flex h-full flex-col gap-2 text-sm text-sky-50">
      <header className="flex items-center justify-between">
        <div>
          <h2 className="text-base font-bold">{t({ id: 'Pengaturan', en: 'Settings' }, lang)}</h2>
          <p className="text-xs text-sky-100/75">{t({ id: `Personalisasi ${petName}`, en: `${petName} Personalization` }, lang)}</p>
        </div>
        <button type="button" data-testid="kivoro-settings-done" className={buttonClass} onClick={props.onDone}>
          {t({ id: 'Selesai', en: 'Done' }, lang)}
        </button>
      </header>

      <div className="flex max-h-[70vh] min-h-0 flex-1 flex-col gap-2 overflow-y-auto overflow-x-hidden pr-1">
        <Section title={t({ id: 'Umum', en: 'General' }, lang)}>
          {switches.map((s) => (
            <label key={s.key} className="flex items-center gap-2">
              <input type="checkbox" data-testid={`kivoro-settings-${s.key}`} checked={s.value} disabled={s.disabled} onChange={s.toggle} />
              <span>{n(s.label)}</span>
            </label>
          ))}
        </Section>

        {flags && (
          <Section title={t({ id: 'Status Fitur Global', en: 'Global Feature Status' }, lang)}>
            <p>OpenAI: {flags.openai_enabled !== false ? t({ id: 'Aktif', en: 'Active' }, lang) : t({ id: 'Nonaktif', en: 'Disabled' }, lang)}</p>
            <p>TTS: {flags.tts_enabled !== false ? t({ id: 'Aktif', en: 'Active' }, lang) : t({ id: 'Nonaktif', en: 'Disabled' }, lang)}</p>
            {hasStatus && <p className="text-xs">{(typeof flagStatus === 'string' && flagStatus.trim()) || t({ id: 'Ada pembatasan sementara dari backend.', en: 'There is a temporary backend limitation.' }, lang)}</p>}
          </Section>
        )}

        <Section title={t({ id: 'Pembaruan Aplikasi', en: 'App Update' }, lang)}>
          <p className="text-xs">
            {t({ id: 'Versi sekarang', en: 'Current version' }, lang)}: v{props.appCurrentVersion}
          </p>
          <p className="text-xs">
            {t({ id: 'Versi terbaru', en: 'Latest version' }, lang)}: {props.appLatestVersion ? `v${props.appLatestVersion}` : t({ id: 'Belum dicek', en: 'Not checked yet' }, lang)}
          </p>
          <button
            type="button"
            className={`${buttonClass} self-start`}
            data-testid="kivoro-settings-check-update"
            disabled={props.appUpdateChecking || !props.networkOnline || props.appUpdatesUnavailable === true}
            onClick={props.onCheckAppUpdate}
          >
            {props.appUpdateChecking ? t({ id: 'Mengecek...', en: 'Checking...' }, lang) : t({ id: 'Cek update sekarang', en: 'Check update now' }, lang)}
          </button>
          {props.appUpdatesFromPackage && (
            <p className="text-xs" data-testid="kivoro-settings-updates-package">
              {t(
                {
                  id: 'Kivoro dipasang dari paketnya: pembaruan datang lewat pengelola paket sistem (apt).',
                  en: 'Kivoro was installed from its package: updates come through the system package manager (apt).',
                },
                lang,
              )}
            </p>
          )}
          {props.appUpdatesUnavailable && !props.appUpdatesFromPackage && (
            <p className="text-xs" data-testid="kivoro-settings-updates-off">
              {t(SETTINGS_NOTICES.updatesOff, lang)}
            </p>
          )}
          {props.appUpdateNotice && (
            <p className="text-xs" data-testid="kivoro-settings-update-notice">
              {props.appUpdateNotice}
            </p>
          )}
        </Section>

        <Section title={t({ id: 'Perangkat Audio', en: 'Audio Devices' }, lang)}>
          <label className="flex flex-col gap-1">
            <span className="text-xs">{t({ id: 'Input Mic', en: 'Mic Input' }, lang)}</span>
            <select className={inputClass} data-testid="kivoro-settings-mic" value={config.mic_input_device_id ?? ''} onChange={(e) => props.onChangeMicInputDevice(deviceChoice(e.target.value))}>
              <option value="">{t({ id: 'Default Sistem', en: 'System Default' }, lang)}</option>
              {props.audioInputDevices.map((d) => (
                <option key={d.id} value={d.id}>
                  {d.label}
                </option>
              ))}
            </select>
            <span className="text-[11px] text-sky-100/70">{t({ id: `${props.audioInputDetectedCount} perangkat mic terdeteksi`, en: `${props.audioInputDetectedCount} mic devices detected` }, lang)}</span>
          </label>
          <label className="flex flex-col gap-1">
            <span className="text-xs">{t({ id: 'Output Speaker', en: 'Speaker Output' }, lang)}</span>
            <select
              className={inputClass}
              data-testid="kivoro-settings-speaker"
              value={config.speaker_output_device_id ?? ''}
              disabled={!props.audioOutputSupported}
              onChange={(e) => props.onChangeSpeakerOutputDevice(deviceChoice(e.target.value))}
            >
              <option value="">{t({ id: 'Default Sistem', en: 'System Default' }, lang)}</option>
              {props.audioOutputDevices.map((d) => (
                <option key={d.id} value={d.id}>
                  {d.label}
                </option>
              ))}
            </select>
            <span className="text-[11px] text-sky-100/70">
              {props.audioOutputSupported
                ? t({ id: `${props.audioOutputDetectedCount} perangkat output terdeteksi`, en: `${props.audioOutputDetectedCount} output devices detected` }, lang)
                : t(
                    {
                      id: 'Pemilihan output belum didukung di webview ini (tetap pakai default sistem).',
                      en: 'Output device selection is not supported in this webview (using system default).',
                    },
                    lang,
                  )}
            </span>
          </label>
          <button type="button" className={`${buttonClass} self-start`} onClick={props.onRequestMicrophonePermission}>
            {t({ id: 'Aktifkan izin mic & refresh', en: 'Enable mic permission & refresh' }, lang)}
          </button>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: 'Volume Suara', en: 'Voice Volume' }, lang)}</span>
            <input type="range" className="flex-1" data-testid="kivoro-settings-volume" min={0} max={1} step={0.05} value={volume} onChange={(e) => props.onChangeOutputVolume(Number(e.target.value))} />
            <span className="w-12 text-right text-xs">{Math.round(volume * 100)}%</span>
          </label>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: 'Kecepatan Baca', en: 'Speech Rate' }, lang)}</span>
            <input type="range" className="flex-1" data-testid="kivoro-settings-rate" min={0.75} max={2.4} step={0.05} value={rate} onChange={(e) => props.onChangeSpeechRate(Number(e.target.value))} />
            <span className="w-12 text-right text-xs">{rate.toFixed(2)}x</span>
          </label>
          {!props.audioOutputSupported && (
            <p className="text-[11px] text-sky-100/70">
              {t({ id: 'Pemilihan speaker belum didukung di perangkat ini, gunakan output default sistem.', en: 'Speaker routing is not supported on this device, using system default output.' }, lang)}
            </p>
          )}
        </Section>

        <Section title={t({ id: 'Ukuran Karakter', en: 'Character Size' }, lang)}>
          <label className="flex items-center gap-2">
            <input
              type="range"
              className="flex-1"
              data-testid="kivoro-settings-scale"
              min={0.55}
              max={1.8}
              step={0.05}
              value={props.characterScale}
              onChange={(e) => props.onChangeCharacterScale(Number(e.target.value))}
            />
            <span className="w-12 text-right text-xs">{Math.round(props.characterScale * 100)}%</span>
          </label>
        </Section>

        <Section title={t({ id: 'Bahasa & Suara', en: 'Language & Voice' }, lang)}>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: 'Bahasa', en: 'Language' }, lang)}</span>
            <ChoiceSelect testId="kivoro-settings-language" value={lang} choices={LANGUAGE_CHOICES} language={lang} onChange={(v) => saved(props.onChangeLanguage(v))} />
          </label>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: 'Suara', en: 'Voice' }, lang)}</span>
            <ChoiceSelect testId="kivoro-settings-voice" value={config.voice_profile} choices={VOICE_CHOICES} language={lang} onChange={(v) => saved(props.onChangeVoiceProfile(v))} />
            <button type="button" className={buttonClass} data-testid="kivoro-settings-voice-test" disabled={!props.ttsAvailable || config.muted} onClick={previewVoice}>
              {previewing ? t({ id: 'Memutar...', en: 'Playing...' }, lang) : t({ id: 'Tes', en: 'Test' }, lang)}
            </button>
          </label>
        </Section>

        <Section title={t({ id: 'Gaya', en: 'Styles' }, lang)}>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: `Tipe ${petName}`, en: `${petName} Type` }, lang)}</span>
            <ChoiceSelect
              testId="kivoro-settings-personality"
              value={config.personality_style}
              choices={PERSONALITY_CHOICES}
              language={lang}
              onChange={(v) => saved(props.onChangePersonalityStyle(v))}
            />
          </label>
          <label className="flex items-center gap-2">
            <span className="w-28 text-xs">{t({ id: 'Gaya Komunikasi', en: 'Communication Style' }, lang)}</span>
            <ChoiceSelect
              testId="kivoro-settings-communication"
              value={config.communication_style}
              choices={COMMUNICATION_CHOICES}
              language={lang}
              onChange={(v) => saved(props.onChangeCommunicationStyle(v))}
            />
          </label>
        </Section>

        <Section title={t({ id: 'Nama', en: 'Names' }, lang)}>
          <NameForm
            testId="kivoro-settings-user-name"
            label={t({ id: 'Panggilan Kamu', en: 'Your name' }, lang)}
            stored={config.user_name ?? ''}
            limit={36}
            busy={busy}
            saveLabel={t({ id: 'Simpan', en: 'Save' }, lang)}
            onSave={(text) => saveName(n(SETTINGS_NOTICES.savingDisplayName), () => props.onSaveDisplayName(text))}
          />
          <NameForm
            testId="kivoro-settings-about"
            label={t({ id: 'Tentang Kamu & Pekerjaan', en: 'About you & work' }, lang)}
            stored={config.user_about ?? ''}
            limit={280}
            lines={3}
            placeholder={t({ id: 'Contoh: Saya founder, suka diskusi strategi dan tolong gaya santai.', en: 'Example: I am a founder, I enjoy strategy discussions, keep it relaxed.' }, lang)}
            busy={busy}
            saveLabel={t({ id: 'Simpan', en: 'Save' }, lang)}
            onSave={(text) => saveName(n(SETTINGS_NOTICES.savingAbout), () => props.onSaveUserAbout(text))}
          />
          <NameForm
            testId="kivoro-settings-pet-name"
            label={t({ id: `Nama Panggilan ${petName}`, en: `${petName} nickname` }, lang)}
            stored={config.poddo_name}
            limit={36}
            busy={busy}
            saveLabel={t({ id: 'Simpan', en: 'Save' }, lang)}
            onSave={(text) =>
              saveName(fill(n(SETTINGS_NOTICES.savingPetName), { name: text.trim() || petName }), () => props.onSaveKivoroName(text))
            }
          />
        </Section>

        <AccountSection {...props} notify={notify} />

        <Section title="Backup & Restore Progress">
          <p className="text-xs text-sky-100/80">
            {t(
              {
                id: 'Simpan seluruh progres dan memori ke file lokal terenkripsi ringan, lalu load lagi di perangkat lain.',
                en: 'Save full progress and memory into a lightly encrypted local file, then load it again on another device.',
              },
              lang,
            )}
          </p>
          <div className="flex gap-2">
            <button
              type="button"
              data-testid="kivoro-settings-export"
              className={buttonClass}
              disabled={props.backupBusy}
              onClick={() => void props.onExportBackup().then(result(2_800, 3_600))}
            >
              {backupLabel(t({ id: 'Simpan File Backup', en: 'Save Backup File' }, lang))}
            </button>
            <button type="button" data-testid="kivoro-settings-import" className={buttonClass} disabled={props.backupBusy} onClick={() => void loadBackup()}>
              {backupLabel(t({ id: 'Load File Backup', en: 'Load Backup File' }, lang))}
            </button>
          </div>
        </Section>

        <Section title="Reset Account">
          <p className="text-xs text-sky-100/80">
            {t({ id: 'Hapus semua data lokal + cloud akun ini lalu mulai dari onboarding awal lagi.', en: 'Delete all local + cloud data for this account and restart from first onboarding.' }, lang)}
          </p>
          <button
            type="button"
            data-testid="kivoro-settings-reset"
            className={`${buttonClass} self-start border-rose-300/40 bg-rose-500/30`}
            disabled={props.resetAccountBusy}
            onClick={() => !props.resetAccountBusy && void props.onResetAccount().then(result(3_600, 4_600))}
          >
            {props.resetAccountBusy ? t({ id: 'Memproses reset...', en: 'Resetting...' }, lang) : t({ id: 'Reset Account Sekarang', en: 'Reset Account Now' }, lang)}
          </button>
        </Section>

        <Section title={t({ id: 'Masukan ke Developer', en: 'Feedback to Developer' }, lang)}>
          <form className="flex flex-col gap-2" onSubmit={(e) => void sendFeedback(e)}>
            <label className="flex items-center gap-2">
              <span className="w-28 text-xs">{t({ id: 'Kategori', en: 'Category' }, lang)}</span>
              <ChoiceSelect testId="kivoro-settings-feedback-category" value={category} choices={FEEDBACK_CATEGORIES} language={lang} onChange={setCategory} />
            </label>
            <label className="flex flex-col gap-1">
              <span className="text-xs">{t({ id: 'Pesan', en: 'Message' }, lang)}</span>
              <textarea
                data-testid="kivoro-settings-feedback"
                className={inputClass}
                rows={3}
                maxLength={1200}
                value={feedback}
                placeholder={t(
                  {
                    id: 'Contoh: mood transisi terlalu cepat saat mode rest, tolong dibuat lebih halus.',
                    en: 'Example: mood transition is too fast during rest mode, please make it smoother.',
                  },
                  lang,
                )}
                onChange={(e) => setFeedback(e.target.value)}
              />
              <span className="self-end text-[11px]">{Array.from(feedback.trim()).length}/1200</span>
            </label>
            <button type="submit" className={`${buttonClass} self-start`} data-testid="kivoro-settings-feedback-send" disabled={props.feedbackSubmitting}>
              {props.feedbackSubmitting ? t({ id: 'Mengirim...', en: 'Sending...' }, lang) : t({ id: 'Kirim Masukan', en: 'Send Feedback' }, lang)}
            </button>
          </form>
        </Section>

        <Section title="Patch Notes">
          <PatchNotes notes={props.patchNotes} language={lang} />
        </Section>
      </div>
      {notice && (
        <p data-testid="kivoro-settings-notice" className="whitespace-pre-wrap rounded-lg bg-sky-500/15 px-2 py-1 text-xs">
          {notice}
        </p>
      )}
    </div>
  );
}

interface PatchNote {
  id?: string;
  version?: string;
  published_at?: string;
  title_id?: string;
  title_en?: string;
  body_id?: string;
  body_en?: string;
  highlights_id?: string[];
  highlights_en?: string[];
}

function PatchNotes({ notes, language }: { notes: unknown[]; language: string }) {
  if (notes.length === 0) return <p className="text-xs">{t({ id: 'Belum ada patch note.', en: 'No patch notes yet.' }, language)}</p>;
  return (
    <ul className="flex flex-col gap-2">
      {(notes.slice(0, 6) as PatchNote[]).map((note, i) => {
        const date = note.published_at ? new Date(note.published_at) : null;
        const shownDate = date && !Number.isNaN(date.getTime()) ? date.toLocaleDateString(t({ id: 'id-ID', en: 'en-US' }, language)) : '';
        const highlights = (t({ id: note.highlights_id, en: note.highlights_en }, language) ?? []).slice(0, 4);
        return (
          <li key={note.id ?? i} className="text-xs">
            <p className="font-semibold">
              v{note.version} • {shownDate}
            </p>
            <p>{t({ id: note.title_id, en: note.title_en }, language)}</p>
            <p className="text-sky-100/80">{t({ id: note.body_id, en: note.body_en }, language)}</p>
            <div className="mt-1 flex flex-wrap gap-1">
              {highlights.map((h) => (
                <span key={h} className="rounded-full bg-white/10 px-2 py-0.5">
                  {h}
                </span>
              ))}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
