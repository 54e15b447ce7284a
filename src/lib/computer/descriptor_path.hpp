#pragma once

// Where an open descriptor really is, as the system tells it: the path that reached the file
// when it was opened, with every link resolved.

#include <filesystem>
#include <optional>

namespace kivoro {

// The descriptor's absolute path; nothing when the system cannot say.
std::optional<std::filesystem::path> descriptor_path(int fd);

}  // namespace kivoro
