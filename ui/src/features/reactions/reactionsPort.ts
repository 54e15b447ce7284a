// The pet's own reactions: tap and drag lines, the Feed, Rest and Play actions, and the
// performances with their emotion steps and music. Every timer of a performance stops with it.
import * as bridge from '../../bridge/core';
import { BUBBLE_DEFAULT_MS, type ControllerApi, type PerformanceSource, type ReactionsPort, type TimerHandlers } from '../../controller/contracts';
import { normalizeUiEmotion, withUiEmotion } from '../../types/emotions';
import { t } from '../../types/language';
import { userNameOf } from '../../types/names';
import { clamp } from '../../types/numbers';
import { chooseBusyLine, chooseDragLine, chooseTapLine, busyTone, LineMemory, type BusyTracker } from './chooser';
import { PERFORMANCE_KINDS, type PerformanceKind, type ReactionActivity } from './lines';
import { buildSequence, performanceDurationMs, performanceLine, PERFORMANCES, playCounted, playLine, playPick, PLAY_PERFORMS } from './performance';
import { petLife } from './petLife';

// How long each busy activity lasts, for the progress of a busy line.
// The activity a pet action starts when the pet accepts it.
const ACTION_ACTIVITY: Record<'feed' | 'rest' | 'play', string | null> = { feed: 'feeding', rest: 'resting', play: null };
const ACTIVITY_LENGTH_MS: Record<string, number> = { feeding: 60_000, resting: 140_000, forced_sleep: 200_000 };

// The sparks of a tap line (soft) and of a drag line (lively): count and spread around the pet.
const SOFT_SPARKS = [2, 0.4, 0.36] as const;
const LIVELY_SPARKS = [3, 0.58, 0.5] as const;

const tapMemory = new LineMemory(2_400);
const busyMemory = new LineMemory(1_200);
const dragMemory = new LineMemory(1_400);
let busyTracker: BusyTracker | null = null;

interface Running {
  kind: PerformanceKind;
  timers: number[];
}
let running: Running | null = null;
const fingerprints: Record<string, string[]> = {};
const pickHistory: PerformanceKind[] = [];
const recentPlayLines: string[] = [];

const pickFrom = <T>(list: readonly T[]) => list[Math.floor(Math.random() * list.length)];
const isKind = (k: string): k is PerformanceKind => (PERFORMANCE_KINDS as readonly string[]).includes(k);

function stopPerformance(api: ControllerApi, emotion?: string): void {
  if (running) for (const t of running.timers) window.clearTimeout(t);
  const was = running !== null;
  running = null;
  if (was) {
    api.stopPerformanceMusic();
    api.setPerformanceKind(null);
    api.setActivityLabel(null);
  }
  if (emotion) api.setEmotion(emotion);
}

function startPerformance(api: ControllerApi, kindName: string, source: PerformanceSource = 'asked'): void {
  if (!isKind(kindName)) return;
  const kind = kindName;
  stopPerformance(api);
  petLife.cancelMove(api);
  api.stopSpeech();
  const s = api.state();
  const perf = s.evolution.performance;
  const recent = (fingerprints[kind] ??= []);
  const sequence = buildSequence(kind, perf, recent, Math.random);
  recent.push(sequence.fingerprint);
  if (recent.length > 18) recent.shift();
  const me: Running = { kind, timers: [] };
  running = me;
  api.setPerformanceKind(kind, source);
  api.setActivityLabel(PERFORMANCES[kind].label);
  let step = 0;
  const tick = () => {
    if (running !== me) return;
    api.setEmotion(sequence.steps[step % sequence.steps.length]);
    step += 1;
    me.timers.push(window.setTimeout(tick, sequence.stepMs));
  };
  tick();
  const music = api.playPerformanceMusic(kind, sequence.audioSeed + perf.seedBias);
  const duration = performanceDurationMs(kind, perf, music.durationMs);
  me.timers.push(
    window.setTimeout(() => {
      if (running !== me) return;
      stopPerformance(api, 'happy');
      api.showBubble(performanceLine(s.config.language, 'finish', kind, s.petName, sequence.audioSeed + Date.now()), 5_200, source === 'own' ? 'randomAction' : 'answer');
    }, duration),
  );
}

// After a play, a second performance may follow the first while it runs, and a third the second.
function scheduleCombo(api: ControllerApi, stage: 1 | 2): void {
  const me = running;
  if (!me) return;
  const { tier, performance } = api.state().evolution;
  const boost = performance.comboChanceBoost;
  const chance =
    stage === 1
      ? Math.min(0.9, Math.max(0.46, 0.46 + Math.min(0.2, tier * 0.012) + Math.min(0.16, boost * 0.08)))
      : Math.min(0.62, Math.max(0.12, 0.12 + Math.min(0.24, tier * 0.01) + Math.min(0.16, boost * 0.07)));
  if (Math.random() >= chance) return;
  const delay = stage === 1 ? 8_000 + Math.floor(Math.random() * 4_000) : 5_800 + Math.floor(Math.random() * 2_400);
  me.timers.push(
    window.setTimeout(() => {
      if (running !== me) return;
      const s = api.state();
      const kind = playPick(s.evolution.tier, s.evolution.performance, pickHistory, me.kind, Math.random);
      pickHistory.push(kind);
      if (pickHistory.length > 12) pickHistory.shift();
      const now = Date.now();
      api.showBubble(performanceLine(s.config.language, 'start', kind, s.petName, stage === 1 ? now : now + 131), stage === 1 ? BUBBLE_DEFAULT_MS : 4_300);
      api.playSound('mood_shift');
      startPerformance(api, kind);
      if (stage === 1) scheduleCombo(api, 2);
    }, delay),
  );
}

function onTap(api: ControllerApi): void {
  const s = api.state();
  const name = s.petName;
  const user = userNameOf(s.config);
  if (s.miniGameOpen) {
    const text = t({ id: `${name} lagi fokus mode mini game. Klik Mulai dan selesaikan rondenya dulu!`, en: `${name} is focusing on mini game mode. Press Start and finish the round first!` }, api.state().config.language);
    api.showBubble(text, 3_600);
    api.animateSpeaking(text, 'playful');
    return;
  }
  const activity = s.profile?.activity_state ?? 'idle';
  if (activity === 'feeding' || activity === 'resting' || activity === 'forced_sleep') {
    const now = Date.now();
    const { tracker, tone } = busyTone(busyTracker, activity, now, Math.random);
    busyTracker = tracker;
    const length = ACTIVITY_LENGTH_MS[activity];
    const until = Date.parse(s.profile?.activity_until ?? '');
    const progress = Number.isFinite(until) ? Math.round(clamp(((now - (until - length)) / length) * 100, 0, 100)) : null;
    const text = chooseBusyLine({ language: s.config.language, name, user, activity: activity as ReactionActivity, tone, progress }, busyMemory, Math.random, now);
    api.showBubble(text, 6_200);
    api.playSound(tone === 'angry' ? 'error' : 'tap');
    api.animateSpeaking(text, tone === 'angry' ? 'angry' : activity === 'feeding' ? 'happy' : 'sleepy');
    return;
  }
  const line = chooseTapLine(
    { language: s.config.language, name, user, personality: s.config.personality_style, communication: s.config.communication_style, mood: s.profile?.mood },
    tapMemory,
    Math.random,
  );
  api.showBubble(line.text, 6_400);
  if (line.sparks) api.burstSparks(...SOFT_SPARKS);
  api.playSound('tap');
  const pools: Record<string, string[]> = {
    work: ['focused', 'calm', 'happy', 'curious', 'proud'],
    heart: ['happy', 'playful', 'calm', 'curious', 'excited'],
    balance: ['happy', 'curious', 'playful', 'excited', 'calm', 'proud'],
  };
  api.animateSpeaking(line.text, pickFrom(pools[s.config.personality_style] ?? pools.balance));
}

function onDrag(api: ControllerApi, distance: number): void {
  const s = api.state();
  if (s.onboarding) return;
  const name = s.petName;
  if (s.miniGameOpen) {
    api.showBubble(t({ id: `${name} lagi mode game, jadi kita fokus main dulu ya.`, en: `${name} is in game mode right now, so let us focus on playing first.` }, api.state().config.language), 3_200);
    return;
  }
  const activity = s.profile?.activity_state ?? 'idle';
  const line = chooseDragLine({ language: s.config.language, name, user: userNameOf(s.config), distance, activity }, dragMemory, Math.random);
  api.showBubble(line.text, 5_000);
  if (line.sparks) api.burstSparks(...LIVELY_SPARKS);
  api.playSound('tap', 0.9);
  const pool =
    activity === 'feeding'
      ? ['happy', 'playful', 'proud', 'calm']
      : activity === 'resting' || activity === 'forced_sleep'
        ? ['sleepy', 'calm', 'curious']
        : ['playful', 'curious', 'happy', 'proud', 'excited', 'calm'];
  api.animateSpeaking(line.text, pickFrom(pool));
}

async function onPetAction(api: ControllerApi, action: 'feed' | 'rest' | 'play'): Promise<void> {
  const s = api.state();
  if (s.sending || s.onboarding) return;
  api.dropChallenge(45_000);
  api.markInteraction();
  api.setActivityLabel(ACTION_ACTIVITY[action]);
  try {
    const before = api.state().profile;
    const payload = await bridge.performPetAction(action, s.config.language);
    api.setProfile(payload.profile);
    // A refused feed or rest ("I am not hungry", "I still feel fresh") starts no activity.
    const started = ACTION_ACTIVITY[action];
    if (started && payload.profile.activity_state !== started && api.state().activityLabel === started) api.setActivityLabel(null);
    const event = withUiEmotion(payload.event);
    let content = event.content;
    let emotion = event.emotion;
    // A refused play never starts a performance: the core's own line is shown and spoken.
    const performs = action === 'play' && PLAY_PERFORMS.has(normalizeUiEmotion(event.emotion)) && playCounted(before, payload.profile);
    if (performs) {
      const now = api.state();
      const kind = playPick(now.evolution.tier, now.evolution.performance, pickHistory, running?.kind ?? null, Math.random);
      pickHistory.push(kind);
      if (pickHistory.length > 12) pickHistory.shift();
      const seed = Date.now() + Math.floor(Math.random() * 999_999);
      const line = playLine({ language: now.config.language, kind, name: now.petName, user: userNameOf(now.config), bond: payload.profile.bond_level, seed }, recentPlayLines);
      content = line.content;
      emotion = normalizeUiEmotion(line.emotion);
      recentPlayLines.push(content);
      if (recentPlayLines.length > 40) recentPlayLines.shift();
      startPerformance(api, kind);
      scheduleCombo(api, 1);
    }
    api.appendMessages([{ ...event, content, emotion }]);
    if (!performs) api.setEmotion(emotion);
    api.showBubble(content, performs ? 4_600 : 3_600);
    api.playSound('receive');
    if (!performs) api.speak(content, emotion);
    api.track('pet_action', { action, mood: payload.profile.mood });
    const p = payload.profile;
    const within = (v: number) => clamp(Math.round(v), 0, 100);
    api.reportSocialActivity(action, { mood: p.mood, level: Math.max(1, Math.round(p.level)), bond_points: within(p.bond_level), hunger: within(p.hunger), energy: within(p.energy) });
  } catch (error) {
    console.error('Failed to perform companion action', error);
    api.setActivityLabel(null);
    api.track('pet_action_error', { action });
  }
}

export const reactionsPort: ReactionsPort = {
  onInteraction: (api) => petLife.onInteraction(api),
  onTap,
  onDrag,
  onPetAction,
  startPerformance,
  stopPerformance,
  performanceLine: (api, phase, kind, seed) => {
    const s = api.state();
    return isKind(kind) ? performanceLine(s.config.language, phase, kind, s.petName, seed) : '';
  },
  stopAll: (api) => {
    stopPerformance(api);
    petLife.stop(api);
  },
  cancelMove: (api) => petLife.cancelMove(api),
  onActivityChange: (api, from, to) => petLife.onActivityChange(api, from, to),
};

// The pet's timed life on the controller's timers.
export const reactionTimers: TimerHandlers = {
  idleLine: (api) => petLife.idleLine(api),
  nap: (api) => petLife.nap(api),
  longOnline: (api) => petLife.longOnline(api),
  randomAction: (api) => petLife.randomAction(api),
};
