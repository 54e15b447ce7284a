// The companion panel: header, needs, pet actions, the thread tabs with the pet's or a friend's
// thread, the composer, drops, resizing and the notice line. Every action goes through the
// controller's callbacks; the friend threads come from the `friendChat` scope.
import { useEffect, useRef, useState, type CSSProperties, type DragEvent } from 'react';
import { isShellPresent } from '../../bridge/core';
import type { ActiveFriendThread, CompanionPanelProps, FriendChat, PanelOverlayName } from '../../controller/contracts';
import { emotionLabel } from '../../types/emotions';
import { t, type Bilingual } from '../../types/language';
import { petNameOf } from '../../types/names';
import { notice as noticeText } from '../../types/notices';
import { clamp } from '../../types/numbers';
import { Composer } from './Composer';
import { dragHasFiles, filesFromDrop } from './dropData';
import { FriendThread } from './FriendThread';
import { MessageList } from './MessageList';
import { PanelHeader, type HeaderNumbers } from './PanelHeader';
import { clampPercent, composerPlaceholder, liveNeeds } from './panelText';
import { ThreadTabs } from './ThreadTabs';
import { useNoticeLine } from './useNoticeLine';
import { useResizeCorner } from './useResizeCorner';

const DROP_UNREADABLE_MS = 3_200;
const SAVE_FAILED_MS = 3_600;
const NEEDS_TICK_MS = 250;
const PANEL_GAP = 12;
// The panel's least distance to the window's far edge.
const PANEL_EDGE = 8;

function headerNumbers(p: CompanionPanelProps): HeaderNumbers {
  const profile = p.profile;
  const level = Math.max(1, Math.round(profile?.level ?? 1));
  const xp = Math.max(0, Math.round(profile?.level_xp ?? 0));
  const required = profile?.level_xp_required ? Math.max(1, Math.round(profile.level_xp_required)) : 100;
  const next = Math.round(p.nextEvolutionLevel);
  const userName = p.config.user_name?.trim() ?? '';
  return {
    petName: petNameOf(p.config),
    userLabel: userName !== '' ? userName : t({ id: 'Kamu', en: 'You' }, p.config.language),
    age: profile?.days_alive || 1,
    bond: clamp(Math.round(profile?.bond_level ?? 0), 0, 100),
    level,
    tier: Math.max(0, Math.round(p.evolutionTier || 0)),
    xp,
    xpRequired: required,
    xpPercent: clamp(Math.round((xp / required) * 100), 0, 100),
    stageName: p.evolutionName,
    nextLevel: next > 0 ? Math.max(level + 1, next) : level + 1,
  };
}

const NOTICE_CLASS = 'pointer-events-none absolute z-40 rounded-xl bg-slate-800 px-3 py-1.5 text-center text-[11px] shadow';

const ACTIVITY_MOODS: Readonly<Record<string, Bilingual<string>>> = {
  resting: { id: 'Istirahat', en: 'Resting' },
  feeding: { id: 'Makan', en: 'Eating' },
  forced_sleep: { id: 'Tidur', en: 'Sleeping' },
};

// Beside the pet, at the bottom of the window.
function frameStyle(p: CompanionPanelProps): CSSProperties {
  const size: CSSProperties = {
    width: `min(${p.panelSize.width}px, calc(100vw - 1rem))`,
    height: `min(${p.panelSize.height}px, calc(100vh - 0.75rem))`,
    minWidth: 'min(340px, calc(100vw - 1rem))',
    minHeight: 'min(360px, calc(100vh - 0.75rem))',
  };
  const box = p.petBox;
  if (!box) return { ...size, ...(p.placement === 'right' ? { left: PANEL_GAP } : { right: PANEL_GAP }) };
  // Never wider than the room beside the pet: a window held to the work area may have less.
  if (p.placement === 'right') {
    const left = Math.max(0, Math.round(box.left + box.width + PANEL_GAP));
    return { ...size, left, maxWidth: `calc(100vw - ${left + PANEL_EDGE}px)` };
  }
  const right = Math.round(box.left - PANEL_GAP);
  return { ...size, right: `max(0px, calc(100vw - ${right}px))`, maxWidth: Math.max(0, right - PANEL_EDGE) };
}

export default function CompanionPanel(p: CompanionPanelProps) {
  const language = p.config.language;
  const inShell = isShellPresent();
  const petName = petNameOf(p.config);
  const [overlay, setOverlay] = useState<PanelOverlayName | null>(null);
  const noticeLine = useNoticeLine(overlay !== null);
  const showNotice = noticeLine.show;
  const [dragOver, setDragOver] = useState(false);
  const [clock, setClock] = useState(() => Date.now());
  const wasSaving = useRef(false);
  const latest = useRef(p);
  latest.current = p;

  const resizeCorner = useResizeCorner(p.panelSize, p.onPanelSizeChange);

  const overlayRef = useRef(overlay);
  overlayRef.current = overlay;
  useEffect(
    () => () => {
      if (overlayRef.current === 'miniGame') latest.current.onMiniGameOpenChange(false);
    },
    [],
  );

  useEffect(() => {
    if (p.savingPreferences) {
      wasSaving.current = true;
      showNotice(t({ id: 'Menyimpan perubahan...', en: 'Saving changes...' }, language), 0);
    } else if (wasSaving.current) {
      wasSaving.current = false;
      if (p.preferencesSaveFailed) showNotice(noticeText(p.config, 'saveFailed'), SAVE_FAILED_MS);
      else showNotice(noticeText(p.config, 'saved'));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- tells the start and the end of a save only; a new config or text meanwhile must not show the notice again
  }, [p.savingPreferences]);

  // A file dropped beside the panel is never opened by the page itself.
  useEffect(() => {
    const guard = (e: globalThis.DragEvent) => {
      if (dragHasFiles(e.dataTransfer)) e.preventDefault();
    };
    window.addEventListener('dragover', guard);
    window.addEventListener('drop', guard);
    return () => {
      window.removeEventListener('dragover', guard);
      window.removeEventListener('drop', guard);
    };
  }, []);

  const activity = p.profile?.activity_state || 'idle';
  useEffect(() => {
    if (activity === 'idle') return undefined;
    const id = window.setInterval(() => setClock(Date.now()), NEEDS_TICK_MS);
    return () => window.clearInterval(id);
  }, [activity]);

  const n = headerNumbers(p);
  const needs = liveNeeds(p.profile, activity === 'idle' ? Date.now() : clock);
  const activityMood = ACTIVITY_MOODS[activity];
  const mood = activityMood ? t(activityMood, language) : emotionLabel(p.profile?.mood, language);
  const actionsDisabled = p.petActionLoading || p.thinking;
  const holdToTalk = p.networkOnline && p.sttAvailable && !p.config.muted && !p.thinking && !p.alwaysListeningMic;

  const openOverlay = (name: PanelOverlayName) => {
    if (!p.overlays?.[name]) return;
    setOverlay(name);
    if (name === 'miniGame') p.onMiniGameOpenChange(true);
  };
  const closeOverlay = () => {
    if (overlay === 'miniGame') p.onMiniGameOpenChange(false);
    setOverlay(null);
  };

  const dropAllowed = () => p.networkOnline && !p.thinking && !p.attachmentsBusy && overlay !== 'settings' && overlay !== 'miniGame';
  const onDragOver = (e: DragEvent<HTMLElement>) => {
    if (!dropAllowed() || !dragHasFiles(e.dataTransfer)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    setDragOver(true);
  };
  const onDragLeave = (e: DragEvent<HTMLElement>) => {
    const next = e.relatedTarget as Node | null;
    if (next && e.currentTarget.contains(next)) return;
    setDragOver(false);
  };
  const onDrop = (e: DragEvent<HTMLElement>) => {
    setDragOver(false);
    if (!dragHasFiles(e.dataTransfer)) return;
    e.preventDefault();
    if (!dropAllowed()) return;
    const files = filesFromDrop(e.dataTransfer);
    if (files.length > 0) {
      p.onPickAttachments(files);
      return;
    }
    showNotice(
      t(
        {
          id: 'File tidak terbaca dari drag-drop. Coba drop lagi langsung di area input bawah atau pakai tombol Lampirkan.',
          en: 'Dropped file could not be read. Try dropping again directly on the bottom input area or use Attach button.',
        },
        language,
      ),
      DROP_UNREADABLE_MS,
    );
  };

  const Overlay = overlay ? p.overlays?.[overlay] : undefined;
  const available = {
    settings: Boolean(p.overlays?.settings),
    leaderboard: Boolean(p.overlays?.leaderboard),
    social: Boolean(p.overlays?.social),
    miniGame: Boolean(p.overlays?.miniGame),
  };

  const holdToTalkIn = (friend: ActiveFriendThread | null) => holdToTalk && friend === null;
  const placeholderIn = (friend: ActiveFriendThread | null) =>
    composerPlaceholder({
      language,
      petName,
      friendThread: friend !== null,
      friendName: friend?.friend?.user_name ?? null,
      online: p.networkOnline,
      holdToTalk: holdToTalkIn(friend),
      alwaysOnMic: p.alwaysListeningMic,
    });

  // The panel around the active thread: the pet's, or the friend's of `chat`.
  const frame = (chat: FriendChat | null, friend = chat?.active ?? null) => (
    <section
      data-kivoro-chat-panel="true"
      data-testid="kivoro-panel"
      ref={noticeLine.frameRef}
      onPointerDownCapture={noticeLine.noteUsed}
      onKeyDownCapture={noticeLine.noteUsed}
      onFocusCapture={noticeLine.noteUsed}
      className="kivoro-panel-frame poddo-panel-enter absolute bottom-[2px] z-20 flex flex-col overflow-hidden rounded-3xl border border-sky-300/25 bg-slate-950/90 px-3 py-2.5 text-sky-50 shadow-2xl backdrop-blur"
      style={frameStyle(p)}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
    >
      <PanelHeader language={language} online={p.networkOnline} inShell={inShell} n={n} available={available} onOpen={openOverlay} onClose={p.onClose} />
      <div className="mt-1 flex flex-wrap gap-x-3 text-[11px] leading-4 text-sky-100/80" data-testid="kivoro-panel-status">
        <span>Mood: {mood}</span>
        <span data-testid="kivoro-panel-hunger">
          {t({ id: 'Lapar', en: 'Hunger' }, language)}: {needs.hunger}
        </span>
        <span data-testid="kivoro-panel-energy">
          {t({ id: 'Energi', en: 'Energy' }, language)}: {needs.energy}
        </span>
      </div>
      {!p.networkOnline && (
        <p data-testid="kivoro-offline-banner" className="mt-1 rounded-xl bg-rose-500/20 px-2 py-1 text-[11px] text-rose-100">
          {t(
            {
              id: `${petName} wajib online. Saat ini fitur chat AI, suara, dan analisis file dibatasi sampai koneksi internet kembali.`,
              en: `${petName} requires internet. AI chat, voice, and file analysis are limited until your connection is back.`,
            },
            language,
          )}
        </p>
      )}
      <div className="mt-1 space-y-0.5">
        <div className="h-1 overflow-hidden rounded-full bg-slate-900/60">
          <div className="h-full bg-gradient-to-r from-rose-400 via-orange-400 to-yellow-300" style={{ width: `${clampPercent(needs.hunger)}%` }} />
        </div>
        <div className="h-1 overflow-hidden rounded-full bg-slate-900/60">
          <div className="h-full bg-gradient-to-r from-sky-400 via-cyan-300 to-indigo-400" style={{ width: `${clampPercent(needs.energy)}%` }} />
        </div>
      </div>
      <div className="mt-1.5 grid grid-cols-4 gap-1.5">
        {(
          [
            ['feed', 'Makan', 'Feed'],
            ['rest', 'Istirahat', 'Rest'],
            ['play', 'Main', 'Play'],
          ] as const
        ).map(([action, id, en]) => (
          <button
            key={action}
            type="button"
            data-testid={`kivoro-action-${action}`}
            disabled={actionsDisabled}
            className="rounded-xl bg-white/10 py-1 text-[12px] font-semibold hover:bg-white/20 disabled:opacity-40"
            onClick={() => p.onPetAction(action)}
          >
            {t({ id: id, en: en }, language)}
          </button>
        ))}
        <button
          type="button"
          data-testid="kivoro-action-games"
          disabled={actionsDisabled || !available.miniGame}
          className="rounded-xl bg-white/10 py-1 text-[12px] font-semibold hover:bg-white/20 disabled:opacity-40"
          onClick={() => openOverlay('miniGame')}
        >
          {t({ id: 'Game', en: 'Games' }, language)}
        </button>
      </div>
      <ThreadTabs chat={chat} petName={petName} language={language} />
      {friend ? (
        <FriendThread thread={friend} language={language} myUserId={p.cloudAuthState.user_id} showNotice={showNotice} />
      ) : (
        <MessageList messages={p.messages} language={language} userLabel={t({ id: 'Kamu', en: 'You' }, language)} petName={petName} thinking={p.thinking} covered={overlay !== null} showNotice={showNotice} />
      )}
      {/* The notice line, over the chat and over every view: just above the composer or at the
          panel's top edge, wherever it leaves the control just used uncovered. */}
      <div ref={noticeLine.anchorRef} className="relative h-0">
        {noticeLine.text !== null && noticeLine.place === 'bottom' && (
          <p ref={noticeLine.lineRef} data-testid="kivoro-panel-notice" className={`${NOTICE_CLASS} inset-x-1 bottom-1`}>
            {noticeLine.text}
          </p>
        )}
      </div>
      <Composer
        language={language}
        input={p.input}
        placeholder={placeholderIn(friend)}
        attachments={p.attachments}
        attachmentsBusy={p.attachmentsBusy}
        thinking={p.thinking}
        online={p.networkOnline}
        holdToTalk={holdToTalkIn(friend)}
        listening={p.listening}
        dragOver={dragOver}
        onInputChange={p.onInputChange}
        sending={friend !== null && chat?.sending === true}
        onSubmit={friend && chat ? chat.send : p.onSubmit}
        onPickAttachments={p.onPickAttachments}
        onRemoveAttachment={p.onRemoveAttachment}
        onVoicePressStart={p.onVoicePressStart}
        onVoicePressEnd={p.onVoicePressEnd}
      />
      {inShell && (
        <button
          type="button"
          title="Resize panel"
          aria-label="Resize panel"
          className="absolute bottom-1 right-1 h-5 w-5 cursor-nwse-resize touch-none text-[11px] text-sky-100/50"
          onPointerDown={resizeCorner.onPointerDown}
        >
          ↘
        </button>
      )}
      {Overlay && (
        <div data-testid="kivoro-panel-overlay" className="absolute inset-0 z-30 overflow-y-auto overflow-x-hidden rounded-3xl bg-slate-950 p-3">
          <Overlay {...p} onCloseOverlay={closeOverlay} showNotice={showNotice} />
        </div>
      )}
      {noticeLine.text !== null && noticeLine.place === 'top' && (
        <p ref={noticeLine.lineRef} data-testid="kivoro-panel-notice" className={`${NOTICE_CLASS} inset-x-4 top-1.5`}>
          {noticeLine.text}
        </p>
      )}
      {chat?.layer}
    </section>
  );

  const Scope = p.friendChat;
  if (!Scope) return frame(null);
  return (
    <Scope {...p} onCloseOverlay={closeOverlay} showNotice={showNotice} socialViewOpen={overlay === 'social'}>
      {(chat) => frame(chat)}
    </Scope>
  );
}
