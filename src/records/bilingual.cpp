#include "records/bilingual.hpp"

#include <cstddef>
#include <vector>

#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kEnglishAddress = "friend";
constexpr std::string_view kIndonesianAddress = "teman";

std::string fill_from(std::string_view pattern, const std::vector<std::string_view>& args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
                ++j;
            }
            if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out.append(args[index]);
                i = j + 1;
                continue;
            }
        }
        out.push_back(pattern[i]);
        ++i;
    }
    return out;
}

}  // namespace

bool is_english(std::string_view language) {
    return language == "en";
}

std::string user_address(const AppConfig& config) {
    if (config.user_name) return *config.user_name;
    return std::string(is_english(config.language) ? kEnglishAddress : kIndonesianAddress);
}

std::string pet_display_name(const AppConfig& config) {
    std::string name = trim_unicode(config.poddo_name);
    if (name.empty()) return std::string(kDefaultPetName);
    return name;
}

std::string fill_placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> values) {
    return fill_from(pattern, std::vector<std::string_view>(values));
}

std::string fill_placeholders(std::string_view pattern, const std::vector<std::string>& values) {
    return fill_from(pattern, std::vector<std::string_view>(values.begin(), values.end()));
}

}  // namespace kivoro
