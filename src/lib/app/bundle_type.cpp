#include "lib/app/bundle_type.hpp"

#include <string_view>

#include "lib/app/regular_file.hpp"

namespace kivoro {

namespace {

// The bundle types a marker may name.
constexpr std::string_view kBundleTypes[] = {"deb"};

}  // namespace

std::filesystem::path bundle_type_marker(const std::filesystem::path& program) {
    return program.parent_path().parent_path() / "share" / "kivoro" / "bundle-type";
}

std::optional<std::string> bundle_type_of(const std::filesystem::path& program) {
    auto text = read_regular_file(bundle_type_marker(program), 64);
    if (!text) return std::nullopt;
    std::string_view value = *text;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    for (std::string_view known : kBundleTypes) {
        if (value == known) return std::string(known);
    }
    return std::nullopt;
}

}  // namespace kivoro
