// The window's mode: compact around the pet, or expanded for the panel or onboarding. One
// change runs at a time; a change asked for meanwhile runs after it. Opening the panel first
// pins the pet's place on screen and picks the side with room; a drag that ends with the compact
// window partly off the work area brings it back whole. Each mode laid out is told to the shell
// (windowOps.setPageView); a page the shell loaded after a lost renderer starts as the lost one
// was (shell/recovered.ts): its panel open again on the same side, the pet at its screen point.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import * as bridge from '../../bridge/core';
import { windowOps } from '../../bridge/window';
import { recoveredPetCenter, shellRecovered } from '../../shell/recovered';
import { defaultSettings } from '../../engine/state';
import {
  applyWindowPlan,
  choosePanelSideInPage,
  choosePanelSideOnScreen,
  compactPlan,
  expandedPlan,
  storedPetCenter,
  windowModeKey,
} from '../windowMode';
import { rectOf } from './rects';
import type { SetIgnore } from './useCursorIgnore';
import type { ControllerCore } from './useControllerCore';

export interface WindowMode {
  openPanel(): Promise<void>;
  // After the window was moved: the compact window is laid out again, so it lies inside the work
  // area. Resolves once that is done (at once with the panel or onboarding shown).
  keepOnScreen(): Promise<void>;
}

export function useWindowMode(core: ControllerCore, setIgnore: SetIgnore): WindowMode {
  const { api, inShell, layout, refs, store } = core;
  const { alive, anchor, petSlot } = refs;
  const { loading, panelOpen, onboardingNeeded, panelSide, panelSize } = core.state;
  const appliedModeKey = useRef<string | null>(null);
  const modeRun = useRef<Promise<void> | null>(null);
  const modeAgain = useRef(false);
  // The window stands where the core put it from the store (start-up, a restore, a reset): the
  // next mode lays the pet out at its stored point.
  const placedFromStore = useRef(true);
  // What the shell kept of a lost page: its pet's screen point lays out this page's first mode.
  const recovered = useRef(inShell ? shellRecovered() : null);

  const modeKey = windowModeKey({ panelOpen, onboarding: onboardingNeeded, panelSide, panelSize, petSize: core.derived.petSize });

  const applyWindowMode = useCallback((): Promise<void> => {
    if (modeRun.current) {
      modeAgain.current = true;
      return modeRun.current;
    }
    const run = (async () => {
      do {
        modeAgain.current = false;
        const s = api.state();
        const x = layout();
        if (!alive.current || s.loading) break;
        const key = windowModeKey({ panelOpen: s.panelOpen, onboarding: s.onboarding, panelSide: x.panelSide, panelSize: x.panelSize, petSize: x.petSize });
        if (key === appliedModeKey.current) continue;
        try {
          const [outerPosition, outerSize, scaleFactor, monitor] = await Promise.all([
            windowOps.outerPosition(),
            windowOps.outerSize(),
            windowOps.scaleFactor(),
            windowOps.currentMonitor(),
          ]);
          const pet = rectOf(petSlot.current);
          const back = placedFromStore.current ? recoveredPetCenter(recovered.current, outerPosition, scaleFactor) : null;
          const stored = back ?? (placedFromStore.current ? storedPetCenter(s.settings, outerSize, scaleFactor) : null);
          const readings = {
            outerPosition,
            outerSize,
            scaleFactor,
            monitor,
            petCenter: stored ?? (pet ? { x: (pet.left + pet.right) / 2, y: (pet.top + pet.bottom) / 2 } : null),
          };
          // Without loaded settings (a failed start-up) the defaults size the window.
          const geometry = s.settings ?? defaultSettings(Date.now());
          const expanded = s.panelOpen || s.onboarding;
          const plan = expanded
            ? expandedPlan(
                {
                  onboarding: s.onboarding,
                  panelOpen: s.panelOpen,
                  panelSide: x.panelSide,
                  panelSize: x.panelSize,
                  petSize: x.petSize,
                  stored: { width: geometry.width, height: geometry.height },
                  anchor: anchor.current,
                },
                readings,
              )
            : compactPlan(x.petSize, readings);
          await applyWindowPlan(windowOps, plan);
          if (!alive.current) break;
          placedFromStore.current = false;
          recovered.current = null;
          store.set({ petCenter: plan.petLocal });
          const sf = scaleFactor > 0 && Number.isFinite(scaleFactor) ? scaleFactor : 1;
          windowOps
            .setPageView({
              panelOpen: s.panelOpen && !s.onboarding,
              panelSide: x.panelSide,
              petX: Math.max(0, Math.round(plan.petLocal.x * sf)),
              petY: Math.max(0, Math.round(plan.petLocal.y * sf)),
            })
            .catch(() => {});
          if (expanded) {
            anchor.current = null;
            await setIgnore(false);
          }
          appliedModeKey.current = key;
        } catch (error) {
          console.error('Failed to apply Kivoro window mode', error);
        }
      } while (modeAgain.current);
    })();
    modeRun.current = run.finally(() => {
      modeRun.current = null;
    });
    return modeRun.current;
  }, [setIgnore, alive, anchor, api, layout, store, petSlot]);

  // The core moved the window: the current mode is applied again.
  refs.windowPlaced.current = () => {
    appliedModeKey.current = null;
    placedFromStore.current = true;
    void applyWindowMode();
  };

  // Loaded after a lost renderer whose page had its panel open: open again, on the same side, once
  // loading ends and before the first mode is laid out.
  useEffect(() => {
    const back = recovered.current;
    if (!inShell || loading || !back?.panelOpen) return;
    const s = api.state();
    if (s.onboarding || s.panelOpen) return;
    store.set({ panelSide: back.panelSide });
    api.setPanelOpen(true);
  }, [inShell, loading, api, store]);

  useEffect(() => {
    if (!inShell || loading) return;
    void applyWindowMode();
  }, [inShell, loading, modeKey, applyWindowMode]);

  const openPanel = useCallback(async () => {
    const x = layout();
    const pet = rectOf(petSlot.current);
    if (bridge.isShellPresent()) {
      try {
        const [outer, sf, monitor] = await Promise.all([windowOps.outerPosition(), windowOps.scaleFactor(), windowOps.currentMonitor()]);
        if (!pet) throw new Error('the pet is not laid out');
        const cx = (pet.left + pet.right) / 2;
        const cy = (pet.top + pet.bottom) / 2;
        anchor.current = { globalX: outer.x + cx * sf, globalY: outer.y + cy * sf, localX: cx, localY: cy };
        const side = choosePanelSideOnScreen({ panelWidth: x.panelSize.width, petLeft: pet.left, petRight: pet.right }, outer, sf, monitor);
        store.set({ panelSide: side });
      } catch (error) {
        console.error('Failed to capture Kivoro anchor before opening panel', error);
        anchor.current = null;
      }
    } else if (pet) {
      const side = choosePanelSideInPage({ panelWidth: x.panelSize.width, petLeft: pet.left, petRight: pet.right }, window.innerWidth);
      store.set({ panelSide: side });
    }
    if (!alive.current) return;
    api.setPanelOpen(true);
  }, [api, alive, anchor, layout, store, petSlot]);

  const keepOnScreen = useCallback(async () => {
    const s = api.state();
    if (!inShell || s.loading || s.panelOpen || s.onboarding) return;
    appliedModeKey.current = null;
    await applyWindowMode();
  }, [api, inShell, applyWindowMode]);

  return useMemo(() => ({ openPanel, keepOnScreen }), [openPanel, keepOnScreen]);
}
