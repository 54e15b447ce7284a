#include "db/sanitize.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "records/text.hpp"

namespace kivoro {

namespace {

bool equals_ascii_nocase(std::string_view text, std::string_view word) {
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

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
