#pragma once

// The minute test that spaces the pet's unprompted remarks.

#include <cstdint>
#include <string_view>

namespace kivoro {

// Whether at least `minutes` whole minutes have passed since the RFC 3339 stamp (as of
// clock_now()). An empty or unreadable stamp passes; a stamp in the future does not.
bool cooldown_passed(std::string_view stamp, std::int64_t minutes);

}  // namespace kivoro
