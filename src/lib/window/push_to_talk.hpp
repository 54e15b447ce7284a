#pragma once

// Alt+Space push-to-talk: key down and key up become events for the web UI.

#include <functional>
#include <string_view>

namespace kivoro {

inline constexpr std::string_view kShortcutText = "alt+space";
inline constexpr std::string_view kVoiceShortcutPressed = "poddo://voice-shortcut-pressed";
inline constexpr std::string_view kVoiceShortcutReleased = "poddo://voice-shortcut-released";

enum Modifier : unsigned {
    kModifierAlt = 1u << 0,
    kModifierShift = 1u << 1,
    kModifierControl = 1u << 2,
    kModifierSuper = 1u << 3,
};

struct Shortcut {
    unsigned modifiers = 0;
    std::string_view key;  // "Space", "KeyA", ...
};

enum class ShortcutState { Pressed, Released };

// Sends a named event with a JSON payload to every page; failures are the sink's business.
using EventSink = std::function<void(std::string_view event, std::string_view payload_json)>;

// Emits the pressed or released event for exactly Alt+Space; any other combination does nothing.
void handle_shortcut(const EventSink& emit, const Shortcut& shortcut, ShortcutState state);

}  // namespace kivoro
