/*
 * Decides by name which environment variables are secret, and keeps them from child programs in
 * two ways. child_environment builds a filtered copy and leaves the process alone, while
 * drop_secret_variables changes the process's own environment for good. Both go through
 * is_secret_variable, so a new name or ending there affects both.
 */
#include "lib/computer/child_environment.hpp"

#include <unistd.h>
#include <array>
#include <cstdlib>
#include <cstring>

namespace kivoro {

namespace {

constexpr std::array<std::string_view, 2> kSecretNames = {"OPENAI_API_KEY", "GOOGLE_TTS_API_KEY"};
constexpr std::array<std::string_view, 3> kSecretEndings = {"_API_KEY", "_TOKEN", "_SECRET"};

}  // namespace

bool is_secret_variable(std::string_view name) {
    for (std::string_view secret : kSecretNames) {
        if (name == secret) return true;
    }
    for (std::string_view ending : kSecretEndings) {
        if (name.ends_with(ending)) return true;
    }
    return false;
}

std::vector<std::string> child_environment(char* const* env) {
    std::vector<std::string> out;
    if (env == nullptr) return out;
    for (char* const* entry = env; *entry != nullptr; ++entry) {
        const std::string_view text{*entry};
        // An entry without "=" is taken whole as the name, since find then gives npos.
        const std::string_view name = text.substr(0, text.find('='));
        if (!is_secret_variable(name)) out.emplace_back(text);
    }
    return out;
}

std::vector<char*> environment_entries() {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.push_back(*entry);
    }
    entries.push_back(nullptr);
    return entries;
}

void blank_secret_values(char* const* env) {
    if (env == nullptr) return;
    for (char* const* entry = env; *entry != nullptr; ++entry) {
        char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        if (!is_secret_variable(
                std::string_view(*entry, static_cast<std::size_t>(equals - *entry))))
            continue;
        // Keeps the entry's length and its name, so a later unsetenv can still find it.
        std::memset(equals + 1, 0, std::strlen(equals + 1));
    }
}

std::vector<std::string> drop_secret_variables(char* const* started_with) {
    std::vector<std::string> removed;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text{*entry};
        // Copied before the blanking below, which would otherwise leave the caller empty values.
        if (is_secret_variable(text.substr(0, text.find('=')))) removed.emplace_back(text);
    }
    blank_secret_values(environ);
    blank_secret_values(started_with);
    // Walks the copies, not environ, because unsetenv changes that list as it removes entries.
    for (const std::string& entry : removed) unsetenv(entry.substr(0, entry.find('=')).c_str());
    return removed;
}

}  // namespace kivoro
