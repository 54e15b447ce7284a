// The friend tabs above the main room and which thread is active: the selected friend, or the
// pet's thread (null). Tabs are kept oldest first.
import { MAX_FRIEND_TABS } from './socialRules';

export interface FriendTabs {
  tabs: number[];
  active: number | null;
}

export type FriendTabEvent =
  // "Chat", "Open" or the profile's "Open Chat".
  | { kind: 'open'; id: number }
  | { kind: 'select'; id: number }
  // A tab's close button, or the friend removed.
  | { kind: 'close'; id: number }
  | { kind: 'pet' }
  // A snapshot's friend list: a selected friend no longer in it loses the selection.
  | { kind: 'friends'; ids: readonly number[] };

export const NO_FRIEND_TABS: FriendTabs = { tabs: [], active: null };

// A friend id counts only as a positive whole number.
export function friendIdOf(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isInteger(n) && n > 0 ? n : null;
}

export function nextFriendTabs(state: FriendTabs, event: FriendTabEvent): FriendTabs {
  switch (event.kind) {
    case 'open': {
      if (state.tabs.includes(event.id)) return { ...state, active: event.id };
      const kept = state.tabs.length >= MAX_FRIEND_TABS ? state.tabs.slice(state.tabs.length - MAX_FRIEND_TABS + 1) : state.tabs;
      return { tabs: [...kept, event.id], active: event.id };
    }
    case 'select':
      return state.tabs.includes(event.id) ? { ...state, active: event.id } : state;
    case 'close':
      return { tabs: state.tabs.filter((t) => t !== event.id), active: state.active === event.id ? null : state.active };
    case 'pet':
      return { ...state, active: null };
    case 'friends':
      return state.active === null || event.ids.includes(state.active) ? state : { ...state, active: null };
  }
}
