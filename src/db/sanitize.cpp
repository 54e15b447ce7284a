#include "db/sanitize.hpp"

#include <string_view>

#include "records/text.hpp"

namespace kivoro {

std::optional<std::string> sanitize_text(const std::optional<std::string>& value,
                                         std::size_t max_chars) {
    if (!value) return std::nullopt;
    std::string trimmed = trim_unicode(*value);
    if (trimmed.empty()) return std::nullopt;
    return take_chars(trimmed, max_chars);
}

std::optional<std::string> sanitize_name(const std::optional<std::string>& value) {
    return sanitize_text(value, kMaxNameChars);
}

std::optional<std::string> sanitize_user_about(const std::optional<std::string>& value) {
    return sanitize_text(value, kMaxUserAboutChars);
}

std::optional<std::string> sanitize_audio_device_id(const std::optional<std::string>& value) {
    return sanitize_text(value, kMaxAudioDeviceIdChars);
}

std::optional<std::string> sanitize_pet_name(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string trimmed = trim_unicode(*value);
    if (trimmed.empty()) return std::nullopt;
    if (equals_ascii_nocase(trimmed, "poddo")) return std::string(kDefaultPetName);
    return take_chars(trimmed, kMaxNameChars);
}

}  // namespace kivoro
