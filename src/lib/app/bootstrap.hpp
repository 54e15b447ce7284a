#pragma once

// The start-up snapshot of the web UI, also returned after onboarding, a restore and a reset.

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::uint32_t kBootstrapMessageCount = 24;

// load_settings, load_app_config, refresh_profile (persisted), the newest 24 messages; the
// caller holds the lock. The first failing step's error is returned.
DbResult<BootstrapPayload> build_bootstrap_payload(Database& db);

}  // namespace kivoro
