#pragma once

// Installing a release switches whole folders. The new release is unpacked into a folder beside
// the application folder; once it holds the program and all of it is on disk, one exchange of
// the two names puts it in place, and the old release, now beside it, is removed. A kill or a
// power loss at any moment leaves the application folder whole, the old release or the new
// one; what a cut install leaves beside it is removed at the next start.

#include <filesystem>
#include <functional>

#include "records/result.hpp"

namespace kivoro {

// The desktop entry every release folder carries: only such a folder is ever replaced.
inline constexpr char kReleaseEntry[] = "com.kivoro.desktop.desktop";
// The program of a release.
inline constexpr char kReleaseProgram[] = "kivoro";

// "<parent>/.<name>.kivoro-update" for the application folder "<parent>/<name>".
std::filesystem::path release_side_dir(const std::filesystem::path& app_dir);

// The steps of a switch, in order; the hook hears each one once it is done.
enum class SwitchStep { Checked, Synced, Switched, Removed };
// Returning false stops the switch right there, as a kill would (tests).
using SwitchHook = std::function<bool(SwitchStep)>;

// The unpacked release holds its program and its desktop entry as plain files.
Status<std::string> check_release_folder(const std::filesystem::path& release);

// Puts the release unpacked in release_side_dir(app_dir) in place of `app_dir`, which must be a
// release folder itself. On a failure before the switch the staged release is removed and the
// application folder is as it was.
Status<std::string> switch_release(const std::filesystem::path& app_dir,
                                   const SwitchHook& after_step = {});

// At start: removes what a cut install left beside the application folder (a staged release
// that was never switched in, or the old release that was switched out). True when something
// was removed.
Result<bool, std::string> repair_cut_install(const std::filesystem::path& app_dir);

}  // namespace kivoro
