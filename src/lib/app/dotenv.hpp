#pragma once

// The optional `.env` file: KEY=VALUE lines loaded into the process environment at start-up.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivoro {

// Resolves $NAME / ${NAME} that the file itself has not defined yet; nullopt when unset.
using DotenvLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct DotenvParse {
    std::vector<std::pair<std::string, std::string>> entries;  // file order
    bool stopped = false;  // a line could not be parsed; entries holds the lines before it
};

// Parses the file's text. Without a lookup, names outside the file substitute as empty.
DotenvParse parse_dotenv(std::string_view text, const DotenvLookup& lookup = nullptr);

// A larger file is not read at all.
inline constexpr std::size_t kMaxDotenvBytes = 64 * 1024;

// The `.env` of start_dir or of its nearest parent that has one, going no higher than the
// home folder; nullopt when none does. A start_dir outside home (or an empty or relative home)
// is searched alone.
std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& start_dir,
                                                 const std::filesystem::path& home);

// The file's bytes when it is a regular file (a link to one is fine) of at most
// kMaxDotenvBytes; nullopt otherwise. A FIFO or device is never waited on or read.
std::optional<std::string> read_dotenv_file(const std::filesystem::path& file);

// Whether a `.env` may set `name`: only a variable the app itself reads (the README's
// "Environment" table, with the older prefixes).
bool is_dotenv_variable(std::string_view name);

// Sets each variable of the found file that is_dotenv_variable allows, in order, replacing
// values already set, up to the first line that cannot be parsed; any other name is logged
// (the name alone) and left as it is. A missing or unreadable file changes nothing.
void load_dotenv(const std::filesystem::path& start_dir, const std::filesystem::path& home);

}  // namespace kivoro
