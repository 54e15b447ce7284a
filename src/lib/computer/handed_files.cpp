#include "lib/computer/handed_files.hpp"

#include <sys/stat.h>

#include "lib/app/regular_file.hpp"
#include "lib/computer/protected_paths.hpp"

namespace kivoro {

Result<std::uint64_t, HandedFileError> handed_file_size(const std::filesystem::path& file,
                                                        const std::filesystem::path& home,
                                                        std::size_t max_bytes) {
    if (is_protected_path(file, home)) return fail(HandedFileError::protected_place);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return fail(HandedFileError::unreadable);
    if (!S_ISREG(info.st_mode)) return fail(HandedFileError::not_a_file);
    if (info.st_nlink > 1) return fail(HandedFileError::linked);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        return fail(HandedFileError::too_large);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Result<std::string, HandedFileError> read_handed_file(const std::filesystem::path& file,
                                                      const std::filesystem::path& home,
                                                      std::size_t max_bytes) {
    if (is_protected_path(file, home)) return fail(HandedFileError::protected_place);
    auto bytes = read_regular_file(file, max_bytes, LinkRule::single);
    if (bytes.ok()) return std::move(bytes).value();
    switch (bytes.error()) {
        case FileReadError::not_a_file:
            return fail(HandedFileError::not_a_file);
        case FileReadError::too_large:
            return fail(HandedFileError::too_large);
        case FileReadError::linked:
            return fail(HandedFileError::linked);
        case FileReadError::unreadable:
            break;
    }
    return fail(HandedFileError::unreadable);
}

}  // namespace kivoro
