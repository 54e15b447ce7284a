/*
 * Turns Alt+Space going down and up into voice events with a null payload.
 */
#include "lib/window/push_to_talk.hpp"

namespace kivoro {

void handle_shortcut(const EventSink& emit, const Shortcut& shortcut, ShortcutState state) {
    // Compares the whole modifier set, so Alt+Shift+Space is ignored.
    if (shortcut.modifiers != kModifierAlt || shortcut.key != "Space") return;
    emit(state == ShortcutState::Pressed ? kVoiceShortcutPressed : kVoiceShortcutReleased, "null");
}

}  // namespace kivoro
