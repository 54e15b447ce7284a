// Fixed numbers of the main controller.
import { defaultAppConfig } from '../types/defaults';
import type { AppConfig } from '../types/records';

export const EMOTION_HOLD_MS = 2_400;
export const SPEAKING_WATCHDOG_MS = 7_600;
export const MOOD_VARIATION_MS = 4_800;
export const WINDOW_SAVE_MS = 8_000;
export const CLOCK_TICK_MS = 250;
export const FEEDING_BADGE_MS = 320;
export const ACTIVITY_LABEL_MS = 22_000;
export const PASS_THROUGH_POLL_MS = 70;
// The cursor poll's slowest pace, with the cursor far from the window.
export const PASS_THROUGH_MAX_POLL_MS = 400;
export const TAP_DELAY_MS = 230;

export const EXPANDED_MIN = { width: 640, height: 560 } as const;
export const EXPANDED_MAX = { width: 1_120, height: 920 } as const;
export const COMPACT_MIN = { width: 200, height: 240 } as const;
// The pet sits this far from the compact window's top, so a bubble of the default height (88 px)
// fits above it under the bubble's 50 px top margin with its 14 px gap.
export const COMPACT_PET_TOP = 50 + 88 + 14;
// Room under the pet for the label, the badges and the quick chat (172), plus the bubble's room.
export const COMPACT_EXTRA = { width: 24, height: 172 + COMPACT_PET_TOP - 60 } as const;
export const STORED_MIN = { width: 200, height: 206 } as const;

export const PANEL_SIZE_DEFAULT = { width: 460, height: 520 } as const;
export const PANEL_BOUNDS = { minWidth: 340, maxWidth: 780, minHeight: 360, maxHeight: 860 } as const;
export const PANEL_SIZE_KEY = 'kivoro-chat-panel-size-v1';

export const ACTIVITY_LENGTH_MS: Readonly<Record<string, number>> = {
  feeding: 60_000,
  resting: 140_000,
  forced_sleep: 200_000,
};

export { ATTACHMENT_LIMITS, ATTACHMENTS_PER_MESSAGE } from '../types/attachments';

export const MESSAGES_KEPT = 24;

export const PROACTIVE_IDLE_MS = 45_000;
export const PROACTIVE_BUSY_MS = 2_200;

export const DEFAULT_PREFERENCES: AppConfig = defaultAppConfig();
