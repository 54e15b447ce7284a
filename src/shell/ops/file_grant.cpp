#include "shell/ops/file_grant.hpp"

#include <filesystem>
#include <optional>

#include "lib/computer/user_paths.hpp"

namespace kivoro::shell {

namespace {

// What a grant may not hand out must be told apart from the home folder.
std::optional<std::filesystem::path> known_home() {
    std::filesystem::path home = user_home_dir().value_or("");
    if (!home.is_absolute()) return std::nullopt;
    return home;
}

}  // namespace

std::string grant_refusal_text(HandedFileError error, const std::string& path) {
    switch (error) {
        case HandedFileError::protected_place:
            return "forbidden path: " + path + " (a hidden place or the app's own data)";
        case HandedFileError::system_file:
            return "forbidden path: " + path + " (a system file, not a document)";
        case HandedFileError::linked:
            return "forbidden path: " + path + " (a file with more than one hard link)";
        case HandedFileError::not_a_file:
            return "not a regular file: " + path;
        case HandedFileError::too_large:
            return "file too large: " + path;
        case HandedFileError::unreadable:
            break;
    }
    return "failed to read file: " + path;
}

Result<std::uint64_t, HandedFileError> granted_file_size(const std::string& path,
                                                         std::size_t max_bytes) {
    const auto home = known_home();
    if (!home) return fail(HandedFileError::protected_place);
    return handed_file_size(path, *home, max_bytes);
}

Result<std::string, HandedFileError> read_granted_file(const std::string& path,
                                                       std::size_t max_bytes) {
    const auto home = known_home();
    if (!home) return fail(HandedFileError::protected_place);
    return read_handed_file(path, *home, max_bytes);
}

}  // namespace kivoro::shell
