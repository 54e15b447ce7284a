#include "lib/app/bundle_type.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "lib/app/regular_file.hpp"

namespace kivoro {

namespace {

// The bundle types a marker may name.
constexpr std::string_view kBundleTypes[] = {"deb"};

// A marker holds one short word; anything longer is not the package's.
constexpr std::size_t kMarkerMaxBytes = 63;

// The marker's text when it is the package's: a small regular file owned by root, not
// writable by its group or others.
std::optional<std::string> package_marker_text(const std::filesystem::path& marker) {
    const int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0 &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        if (auto bytes = read_to_end(fd, kMarkerMaxBytes)) text = std::move(bytes).value();
    }
    ::close(fd);
    return text;
}

}  // namespace

std::filesystem::path bundle_type_marker(const std::filesystem::path& program) {
    return program.parent_path().parent_path() / "share" / "kivoro" / "bundle-type";
}

std::optional<std::string> bundle_type_of(const std::filesystem::path& program) {
    if (program.filename() != "kivoro" || program.parent_path().filename() != "bin") {
        return std::nullopt;
    }
    auto text = package_marker_text(bundle_type_marker(program));
    if (!text) return std::nullopt;
    std::string_view value = *text;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    for (std::string_view known : kBundleTypes) {
        if (value == known) return std::string(known);
    }
    return std::nullopt;
}

}  // namespace kivoro
