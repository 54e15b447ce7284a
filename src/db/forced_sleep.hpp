#pragma once

// A forced sleep ordered by the chat. The caller holds the database lock; database errors come
// back unchanged.

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

// Refreshes; an idle pet falls into a forced sleep of 200 s from now, with its clocks restarted
// and the mood derived anew ("sleepy"). A busy pet is returned as refreshed.
DbResult<BexoProfile> force_forced_sleep_now(Database& db);

}  // namespace kivoro
