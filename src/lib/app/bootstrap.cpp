/*
 * Gathers settings, config, profile and recent messages into one payload, leaving at the first
 * failure so that no partly filled payload gets out.
 */
#include "lib/app/bootstrap.hpp"

#include "db/history.hpp"
#include "db/pet_state.hpp"
#include "db/settings.hpp"

namespace kivoro {

DbResult<BootstrapPayload> build_bootstrap_payload(Database& db) {
    BootstrapPayload payload;
    auto settings = load_settings(db);
    if (!settings) return fail(settings.error());
    payload.settings = std::move(settings).value();
    auto config = load_app_config(db);
    if (!config) return fail(config.error());
    payload.config = std::move(config).value();
    // The refreshed profile is stored by this step, and nothing here takes that back if
    // recent_messages then fails.
    auto profile = refresh_profile_for_reading(db);
    if (!profile) return fail(profile.error());
    payload.profile = std::move(profile).value();
    auto messages = recent_messages(db, kBootstrapMessageCount);
    if (!messages) return fail(messages.error());
    payload.recent_messages = std::move(messages).value();
    payload.onboarding_needed = !payload.config.onboarding_completed;
    return payload;
}

}  // namespace kivoro
