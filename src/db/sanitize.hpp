#pragma once

// Sanitisers of the free-text preferences. Each trims Unicode white space from both ends, gives
// nothing for an empty result and otherwise keeps the first N characters (Unicode scalars),
// without trimming again after the cut.

#include <cstddef>
#include <optional>
#include <string>

#include "records/records.hpp"

namespace kivoro {

inline constexpr std::size_t kMaxNameChars = 36;
inline constexpr std::size_t kMaxUserAboutChars = 280;
inline constexpr std::size_t kMaxAudioDeviceIdChars = 240;

// Trim, empty gives nothing, else the first `max_chars` characters.
std::optional<std::string> sanitize_text(const std::optional<std::string>& value,
                                         std::size_t max_chars);

std::optional<std::string> sanitize_name(const std::optional<std::string>& value);
std::optional<std::string> sanitize_user_about(const std::optional<std::string>& value);
std::optional<std::string> sanitize_audio_device_id(const std::optional<std::string>& value);

// Like sanitize_name, and the old pet name "poddo" (any ASCII letter case) gives "Kivoro".
std::optional<std::string> sanitize_pet_name(const std::optional<std::string>& value);

}  // namespace kivoro
