// The cloud account section of the settings screen: the explanation, the status and the
// login or register form; signed out and disabled while the cloud is not configured.
import { useEffect, useState, type FormEvent } from 'react';
import { accountInputClass } from '../../components/form';
import type { SettingsScreenProps } from '../../controller/contracts';
import { t } from '../../types/language';
import { SETTINGS_NOTICES } from './settingsTexts';

const USERNAME_RULE = /^[\p{L}\p{N}._]{3,24}$/u;

const buttonClass = 'rounded-lg border border-sky-300/30 bg-sky-500/30 px-3 py-1 text-xs font-semibold disabled:opacity-50';
// The account mode buttons: the chosen one stands out, the other stays plain.
const modeClass = 'rounded-lg border border-sky-300/25 bg-white/5 px-3 py-1 text-xs text-sky-100/70 disabled:opacity-50';
const chosenModeClass = 'rounded-lg border border-sky-300 bg-sky-500/60 px-3 py-1 text-xs font-semibold text-white shadow disabled:opacity-50';

export function AccountSection(props: SettingsScreenProps & { notify(text: string, ms?: number): void }) {
  const lang = props.config.language;
  const { authenticated, username: known } = props.cloudAuthState;
  const cloud = props.cloudConfigured;
  const [mode, setMode] = useState<'login' | 'register'>('login');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  useEffect(() => {
    if (username === '' && known) setUsername(known);
  }, [known, username]);
  const shownName = known || 'user';

  const explanation = authenticated
    ? t({ id: `Login sebagai @${shownName}. Progress lintas device aktif.`, en: `Logged in as @${shownName}. Cross-device progress is active.` }, lang)
    : cloud
      ? t(
          {
            id: 'Login agar progress bisa otomatis lanjut di laptop lain tanpa save/load manual.',
            en: 'Login to continue progress automatically on another laptop without manual save/load.',
          },
          lang,
        )
      : t(SETTINGS_NOTICES.cloudOff, lang);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (authenticated) {
      props.notify(
        t(
          {
            id: `Kamu sudah login sebagai @${shownName}. Kalau mau ganti akun, logout dulu ya.`,
            en: `You are already logged in as @${shownName}. Please logout first to switch accounts.`,
          },
          lang,
        ),
        3_600,
      );
      return;
    }
    const name = username.trim().toLowerCase();
    if (mode === 'register') {
      if (!USERNAME_RULE.test(name)) {
        props.notify(t({ id: 'Username harus 3-24 karakter (huruf/angka/titik/underscore).', en: 'Username must be 3-24 chars (letters/numbers/dot/underscore).' }, lang), 2_800);
        return;
      }
      if (Array.from(password).length < 8) {
        props.notify(t({ id: 'Password minimal 8 karakter.', en: 'Password must be at least 8 characters.' }, lang), 2_600);
        return;
      }
    } else if (name === '' || password === '') {
      props.notify(t({ id: 'Isi username dan password dulu.', en: 'Please enter username and password first.' }, lang), 2_600);
      return;
    }
    const call = mode === 'register' ? props.onCloudAuthRegister : props.onCloudAuthLogin;
    const result = await call({ username: name, password });
    if (!result.ok) {
      props.notify(result.message, 3_800);
      return;
    }
    setPassword('');
    const done =
      mode === 'register'
        ? t({ id: `Pendaftaran akun berhasil. Sekarang aktif sebagai @${name}.`, en: `Account registration succeeded. You are now active as @${name}.` }, lang)
        : t({ id: `Login berhasil. Sinkronisasi aktif untuk @${name}.`, en: `Login successful. Sync is now active for @${name}.` }, lang);
    props.notify(done, 4_200);
    window.alert(done);
  };

  const busyLabel = t({ id: 'Memproses...', en: 'Processing...' }, lang);
  return (
    <section className="flex flex-col gap-2 rounded-xl border border-sky-300/20 bg-white/5 p-3" data-testid="kivoro-settings-account">
      <h3 className="text-xs font-bold uppercase tracking-wide text-sky-200/90">{t({ id: 'Akun Cloud (Username)', en: 'Cloud Account (Username)' }, lang)}</h3>
      <p className="text-xs text-sky-100/80">{explanation}</p>
      <p className="text-xs">{authenticated ? t({ id: `Status: Login aktif (@${shownName})`, en: `Status: Logged in (@${shownName})` }, lang) : t({ id: 'Status: Belum login', en: 'Status: Not logged in' }, lang)}</p>
      {authenticated ? (
        <button
          type="button"
          className={`${buttonClass} self-start`}
          disabled={props.authBusy || !cloud}
          onClick={() => void props.onCloudAuthLogout().then((r) => props.notify(r.message, r.ok ? 2_600 : 3_800))}
        >
          {props.authBusy ? busyLabel : 'Logout'}
        </button>
      ) : (
        <form className="flex flex-col gap-2" onSubmit={(e) => void submit(e)}>
          <div className="flex gap-2">
            {(['login', 'register'] as const).map((m) => (
              <button key={m} type="button" data-testid={`kivoro-settings-auth-${m}`} aria-pressed={mode === m} className={mode === m ? chosenModeClass : modeClass} disabled={!cloud} onClick={() => setMode(m)}>
                {m === 'login' ? 'Login' : t({ id: 'Buat Akun', en: 'Register' }, lang)}
              </button>
            ))}
          </div>
          <input
            className={accountInputClass}
            aria-label="Username"
            value={username}
            maxLength={24}
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            placeholder={t({ id: 'contoh: tovin_neon', en: 'example: tovin_neon' }, lang)}
            disabled={!cloud || authenticated}
            onChange={(e) => setUsername(e.target.value)}
          />
          <input
            className={accountInputClass}
            aria-label="Password"
            type="password"
            value={password}
            maxLength={72}
            placeholder={t({ id: 'minimal 8 karakter', en: 'at least 8 chars' }, lang)}
            disabled={!cloud || authenticated}
            onChange={(e) => setPassword(e.target.value)}
          />
          <button type="submit" className={`${buttonClass} self-start`} disabled={props.authBusy || !cloud || authenticated}>
            {props.authBusy ? busyLabel : mode === 'register' ? t({ id: 'Daftar', en: 'Register' }, lang) : 'Login'}
          </button>
        </form>
      )}
    </section>
  );
}
