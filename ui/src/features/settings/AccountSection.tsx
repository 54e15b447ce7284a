// The cloud account section of the settings screen: the explanation, the status and the
// login or register form; signed out and disabled while the cloud is not configured.
import { useEffect, useState, type FormEvent } from 'react';
import { accountInputClass } from '../../components/form';
import type { SettingsScreenProps } from '../../controller/contracts';
import { pickText } from '../../types/language';

const USERNAME_RULE = /^[\p{L}\p{N}._]{3,24}$/u;

const buttonClass = 'rounded-lg border border-sky-300/30 bg-sky-500/30 px-3 py-1 text-xs font-semibold disabled:opacity-50';
// The account mode buttons: the chosen one stands out, the other stays plain.
const modeClass = 'rounded-lg border border-sky-300/25 bg-white/5 px-3 py-1 text-xs text-sky-100/70 disabled:opacity-50';
const chosenModeClass = 'rounded-lg border border-sky-300 bg-sky-500/60 px-3 py-1 text-xs font-semibold text-white shadow disabled:opacity-50';

export function AccountSection(props: SettingsScreenProps & { notify(text: string, ms?: number): void }) {
  const lang = props.config.language;
  const say = (id: string, en: string) => pickText(lang, id, en);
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
    ? say(`Login sebagai @${shownName}. Progress lintas device aktif.`, `Logged in as @${shownName}. Cross-device progress is active.`)
    : cloud
      ? say(
          'Login agar progress bisa otomatis lanjut di laptop lain tanpa save/load manual.',
          'Login to continue progress automatically on another laptop without manual save/load.',
        )
      : say(
          'Cloud belum aktif di build ini. Isi KIVORO_CLOUD_BASE_URL dan KIVORO_CLOUD_API_KEY saat build, lalu jalankan ulang aplikasi.',
          'Cloud is not enabled in this build. Set KIVORO_CLOUD_BASE_URL and KIVORO_CLOUD_API_KEY at build time, then restart the app.',
        );

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (authenticated) {
      props.notify(
        say(`Kamu sudah login sebagai @${shownName}. Kalau mau ganti akun, logout dulu ya.`, `You are already logged in as @${shownName}. Please logout first to switch accounts.`),
        3_600,
      );
      return;
    }
    const name = username.trim().toLowerCase();
    if (mode === 'register') {
      if (!USERNAME_RULE.test(name)) {
        props.notify(say('Username harus 3-24 karakter (huruf/angka/titik/underscore).', 'Username must be 3-24 chars (letters/numbers/dot/underscore).'), 2_800);
        return;
      }
      if (Array.from(password).length < 8) {
        props.notify(say('Password minimal 8 karakter.', 'Password must be at least 8 characters.'), 2_600);
        return;
      }
    } else if (name === '' || password === '') {
      props.notify(say('Isi username dan password dulu.', 'Please enter username and password first.'), 2_600);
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
        ? say(`Pendaftaran akun berhasil. Sekarang aktif sebagai @${name}.`, `Account registration succeeded. You are now active as @${name}.`)
        : say(`Login berhasil. Sinkronisasi aktif untuk @${name}.`, `Login successful. Sync is now active for @${name}.`);
    props.notify(done, 4_200);
    window.alert(done);
  };

  const busyLabel = say('Memproses...', 'Processing...');
  return (
    <section className="flex flex-col gap-2 rounded-xl border border-sky-300/20 bg-white/5 p-3" data-testid="kivoro-settings-account">
      <h3 className="text-xs font-bold uppercase tracking-wide text-sky-200/90">{say('Akun Cloud (Username)', 'Cloud Account (Username)')}</h3>
      <p className="text-xs text-sky-100/80">{explanation}</p>
      <p className="text-xs">{authenticated ? say(`Status: Login aktif (@${shownName})`, `Status: Logged in (@${shownName})`) : say('Status: Belum login', 'Status: Not logged in')}</p>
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
                {m === 'login' ? 'Login' : say('Buat Akun', 'Register')}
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
            placeholder={say('contoh: tovin_neon', 'example: tovin_neon')}
            disabled={!cloud || authenticated}
            onChange={(e) => setUsername(e.target.value)}
          />
          <input
            className={accountInputClass}
            aria-label="Password"
            type="password"
            value={password}
            maxLength={72}
            placeholder={say('minimal 8 karakter', 'at least 8 chars')}
            disabled={!cloud || authenticated}
            onChange={(e) => setPassword(e.target.value)}
          />
          <button type="submit" className={`${buttonClass} self-start`} disabled={props.authBusy || !cloud || authenticated}>
            {props.authBusy ? busyLabel : mode === 'register' ? say('Daftar', 'Register') : 'Login'}
          </button>
        </form>
      )}
    </section>
  );
}
