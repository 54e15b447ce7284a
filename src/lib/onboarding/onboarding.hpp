#pragma once

// The texts and memories that onboarding writes from the stored preferences.

#include <string>
#include <string_view>

#include "db/settings.hpp"
#include "records/records.hpp"

namespace kivoro {

std::string voice_profile_label(std::string_view language, std::string_view voice_profile);

// The pet's first message after onboarding.
std::string onboarding_intro_text(const AppConfig& config);

// complete_onboarding as one transaction: preferences, the onboarding memories, the intro
// message, then the snapshot.
DbResult<BootstrapPayload> complete_onboarding_step(Database& db, const PreferencesInput& input);

}  // namespace kivoro
