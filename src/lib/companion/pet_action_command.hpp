#pragma once

// The feed, rest and play request of the web UI: applies the action to the pet, stores what the
// pet says about it and returns both.

#include <optional>
#include <string>
#include <string_view>

#include "lib/app/app_state.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// `action` is trimmed and lower-cased and must then be "feed", "rest" or "play", else
// "invalid action" before any database work. A given override (normalised) replaces the
// stored language. Everything else runs under one database lock; the applied action stays even
// when storing the line fails.
Result<PetActionPayload, std::string> perform_pet_action(
    AppState& state, std::string_view action, const std::optional<std::string>& language_override);

}  // namespace kivoro
