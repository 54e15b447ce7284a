/*
 * Drives handle_shortcut with a recording callback and compares the events it sends with the
 * expected list. A press and a release of Alt+Space each send one event whose payload is the text
 * null; the other combinations tried send nothing.
 */
#include "lib/window/push_to_talk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kivoro {
namespace {

TEST(PushToTalk, OnlyAltSpaceEmitsEachStateWithANullPayload) {
    struct Case {
        unsigned modifiers;
        std::string_view key;
        ShortcutState state;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The modifiers must match exactly: Alt together with Shift sends nothing, so testing for the
    // Alt bit alone would break the third case. An empty expected list means the callback must not
    // run.
    const Case cases[] = {
        {kModifierAlt,
         "Space",
         ShortcutState::Pressed,
         {{"poddo://voice-shortcut-pressed", "null"}}},
        {kModifierAlt,
         "Space",
         ShortcutState::Released,
         {{"poddo://voice-shortcut-released", "null"}}},
        {kModifierAlt | kModifierShift, "Space", ShortcutState::Pressed, {}},
        {kModifierControl, "Space", ShortcutState::Pressed, {}},
        {0, "Space", ShortcutState::Pressed, {}},
        {kModifierAlt, "KeyA", ShortcutState::Pressed, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> sent;
        // The views are copied into strings, so the record does not depend on how long the
        // handler's text lives.
        handle_shortcut([&](std::string_view e, std::string_view p) { sent.emplace_back(e, p); },
                        Shortcut{c.modifiers, c.key}, c.state);
        EXPECT_EQ(sent, c.expected) << c.modifiers << " " << c.key;
    }
    EXPECT_EQ(kVoiceShortcutPressed.size(), 30u);
    EXPECT_EQ(kVoiceShortcutReleased.size(), 31u);
}

}  // namespace
}  // namespace kivoro
