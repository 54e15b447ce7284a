// The mini-game center: fifteen quick games in timed rounds. Every win counts for the wins and
// the streak and triggers the pet's "play" action. Its timers live only while it is open.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { MiniGameCenterProps } from '../../controller/contracts';
import { fill, languageOf, t } from '../../types/language';
import { gameById, memoryRepeatLine, MINI_GAMES, type GameContext, type Puzzle } from './miniGames';

const randomInt = (n: number) => Math.floor(Math.random() * Math.max(1, Math.floor(n)));

export interface RoundState {
  selected: string;
  wins: number;
  streak: number;
  message: string | null;
  active: boolean;
  secondsLeft: number;
}

export default function MiniGameCenter(props: MiniGameCenterProps) {
  const lang = languageOf(props.config);
  const ctx: GameContext = useMemo(() => ({ lang, companion: props.companionName, r: randomInt, now: () => performance.now() }), [lang, props.companionName]);
  // The countdown speaks the language of the moment without restarting on its change.
  const langNow = useRef(lang);
  langNow.current = lang;
  const fillCompanion = (text: string) => fill(text, { companion: props.companionName });

  const [round, setRound] = useState<RoundState>({ selected: 'guess_number', wins: 0, streak: 0, message: null, active: false, secondsLeft: 0 });
  const [puzzles, setPuzzles] = useState<Record<string, Puzzle>>(() => Object.fromEntries(MINI_GAMES.map((g) => [g.id, g.make(ctx)])));
  const [input, setInput] = useState('');
  const [revealed, setRevealed] = useState(true);
  const game = gameById(round.selected);
  const puzzle = puzzles[game.id];

  // The countdown: one second off every 1,000 ms while a round is active.
  useEffect(() => {
    if (!round.active) return undefined;
    const timer = window.setInterval(() => {
      setRound((r) => {
        if (!r.active) return r;
        if (r.secondsLeft > 1) return { ...r, secondsLeft: r.secondsLeft - 1 };
        return { ...r, active: false, secondsLeft: 0, streak: 0, message: t({ id: 'Waktu habis. Klik Mulai lagi untuk ronde baru.', en: 'Time is up. Press Start to begin a new round.' }, langNow.current) };
      });
    }, 1_000);
    return () => window.clearInterval(timer);
  }, [round.active]);

  // The memory sequence shows until its time, then the colour buttons answer.
  useEffect(() => {
    const until = puzzle.revealUntil;
    if (until === undefined) {
      setRevealed(true);
      return undefined;
    }
    const wait = until - ctx.now();
    if (wait <= 0) {
      setRevealed(true);
      return undefined;
    }
    setRevealed(false);
    const timer = window.setTimeout(() => setRevealed(true), wait);
    return () => window.clearTimeout(timer);
  }, [ctx, puzzle]);

  const select = (id: string) => {
    setRound((r) => ({ ...r, selected: id, active: false, secondsLeft: 0, message: t({ id: 'Ganti game terdeteksi. Klik Mulai untuk ronde baru.', en: 'Game switched. Press Start for a new round.' }, lang) }));
    setInput('');
  };

  const start = () => {
    setPuzzles((p) => ({ ...p, [game.id]: game.make(ctx) }));
    setInput('');
    setRound((r) => ({
      ...r,
      active: true,
      secondsLeft: game.seconds,
      message: fillCompanion(t({ id: 'Ronde dimulai. Fokus, menangkan game, dan naikkan level {companion}.', en: 'Round started. Focus, win the game, and boost {companion} level.' }, lang)),
    }));
  };

  const answer = (value: string) => {
    if (props.busy) return;
    if (!round.active) {
      setRound((r) => ({ ...r, message: t({ id: 'Klik Mulai dulu ya.', en: 'Press Start first.' }, lang) }));
      return;
    }
    if (puzzle.revealUntil !== undefined && !revealed) return;
    const result = game.answer(puzzle, value, ctx);
    setPuzzles((p) => ({ ...p, [game.id]: result.next }));
    if (result.next !== puzzle) setInput('');
    if (result.outcome === 'win') {
      const won = result.text || fillCompanion(t({ id: 'Keren! {companion} kasih bonus progres via aksi Main.', en: 'Great! {companion} granted bonus progress via Play action.' }, lang));
      setRound((r) => ({ ...r, wins: r.wins + 1, streak: r.streak + 1, message: t({ id: `${won} Waktu sisa ${r.secondsLeft} detik.`, en: `${won} ${r.secondsLeft}s remaining.` }, lang) }));
      props.onRewardPlay();
      props.onNotify(won);
    } else if (result.outcome === 'loss') {
      setRound((r) => ({ ...r, streak: 0, message: result.text }));
    } else if (result.text) {
      setRound((r) => ({ ...r, message: result.text }));
    }
  };

  const controls = puzzle.controls;
  const prompt = puzzle.revealUntil !== undefined && revealed && game.id === 'memory_glow' ? memoryRepeatLine(ctx, puzzle) : puzzle.prompt;
  const disabled = props.busy;
  const button = 'rounded-lg border border-sky-300/30 bg-sky-500/25 px-2 py-1 text-xs font-semibold disabled:opacity-50';

  return (
    <div data-testid="kivoro-mini-games" className="flex h-full flex-col gap-2 text-sm text-sky-50">
      <header className="flex items-center justify-between">
        <div>
          <h2 className="text-base font-bold">Mini Game Center</h2>
          <p className="text-xs text-sky-100/75">{t({ id: `Main Bareng ${props.companionName}`, en: `Play with ${props.companionName}` }, lang)}</p>
        </div>
        <button type="button" data-testid="kivoro-games-close" className={button} onClick={props.onClose}>
          {t({ id: 'Tutup', en: 'Close' }, lang)}
        </button>
      </header>
      <div className="grid grid-cols-3 gap-2 text-center text-xs">
        <div className="rounded-lg bg-white/5 p-1">
          {t({ id: 'Menang', en: 'Wins' }, lang)}: <span data-testid="kivoro-games-wins">{round.wins}</span>
        </div>
        <div className="rounded-lg bg-white/5 p-1">
          Streak: <span data-testid="kivoro-games-streak">{round.streak}</span>
        </div>
        <div className="rounded-lg bg-white/5 p-1">Reward: {t({ id: 'Bonus XP & Ikatan', en: 'Bonus XP & Bond' }, lang)}</div>
      </div>
      <div className="flex items-center justify-between text-xs">
        <span data-testid="kivoro-games-status">
          {round.active
            ? t({ id: `Ronde aktif • sisa waktu ${round.secondsLeft} detik`, en: `Round active • ${round.secondsLeft}s left` }, lang)
            : t({ id: `Belum mulai • durasi ronde ${game.seconds} detik`, en: `Not started • round duration ${game.seconds}s` }, lang)}
        </span>
        <button type="button" data-testid="kivoro-games-start" className={button} disabled={disabled} onClick={start}>
          {round.active ? t({ id: 'Mulai Ulang', en: 'Restart' }, lang) : t({ id: 'Mulai', en: 'Start' }, lang)}
        </button>
      </div>
      <div className="grid max-h-32 grid-cols-3 gap-1 overflow-y-auto">
        {MINI_GAMES.map((g) => (
          <button
            key={g.id}
            type="button"
            data-testid={`kivoro-game-${g.id}`}
            aria-pressed={g.id === game.id}
            className={`rounded-lg border px-1 py-1 text-left text-[11px] ${g.id === game.id ? 'border-sky-300 bg-sky-500/30' : 'border-sky-300/20 bg-white/5'}`}
            onClick={() => select(g.id)}
          >
            <span className="block font-semibold">{t(g.title, lang)}</span>
            <span className="block text-sky-100/70">{fillCompanion(t(g.description, lang))}</span>
          </button>
        ))}
      </div>
      <div className="flex flex-col gap-2 rounded-xl border border-sky-300/20 bg-white/5 p-2" data-testid="kivoro-game-area">
        <p data-testid="kivoro-game-prompt">{fillCompanion(prompt)}</p>
        {puzzle.detail && (
          <p className="text-lg font-bold tracking-wide" data-testid="kivoro-game-detail">
            {puzzle.detail}
          </p>
        )}
        {controls.kind === 'buttons' ? (
          <div className="flex flex-wrap gap-1">
            {controls.options.map((o) => (
              <button key={o.value} type="button" data-testid={`kivoro-game-option-${o.value}`} className={button} disabled={disabled} onClick={() => answer(o.value)}>
                {o.label}
              </button>
            ))}
          </div>
        ) : (
          <form
            className="flex gap-2"
            onSubmit={(e) => {
              e.preventDefault();
              answer(input);
            }}
          >
            <input
              data-testid="kivoro-game-input"
              className="flex-1 rounded-lg border border-sky-300/25 bg-slate-900/80 px-2 py-1 outline-none"
              inputMode={controls.kind === 'number' ? 'numeric' : 'text'}
              value={input}
              disabled={disabled}
              onChange={(e) => setInput(e.target.value)}
            />
            <button type="submit" data-testid="kivoro-game-submit" className={button} disabled={disabled}>
              {t(controls.button, lang)}
            </button>
          </form>
        )}
      </div>
      <p data-testid="kivoro-games-message" className="text-xs text-sky-100/85">
        {round.message ?? fillCompanion(t({ id: 'Menangkan ronde untuk bonus XP, ikatan, dan level {companion}.', en: 'Win rounds to gain bonus XP, bond, and {companion} level progression.' }, lang))}
      </p>
    </div>
  );
}
