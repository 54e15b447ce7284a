#pragma once

// Installing a release switches whole folders. The new release is unpacked into a folder beside
// the application folder; once it holds the program and all of it is on disk, one exchange of
// the two names puts it in place, and what the old release owned, now beside it, is removed. A
// kill or a power loss at any moment leaves the application folder whole, the old release or
// the new one; what a cut install leaves beside it is removed at the next start. Only a folder
// that holds nothing but its release's own entries (release_files.hpp) is ever replaced.

#include <filesystem>
#include <functional>
#include <string>

#include "records/result.hpp"

namespace kivoro {

// The desktop entry every release folder carries: only such a folder is ever replaced.
inline constexpr char kReleaseEntry[] = "com.kivoro.desktop.desktop";
// The program of a release.
inline constexpr char kReleaseProgram[] = "kivoro";

// The start of the refusal for a folder that holds something of the person's; the page knows
// it by these words.
inline constexpr char kForeignEntryRefusal[] = "the update was not installed: ";

// "the update was not installed: <folder> holds <entry>, which is not part of the release. …"
std::string foreign_entry_refusal(const std::filesystem::path& folder, const std::string& entry);

// "<parent>/.<name>.kivoro-update" for the application folder "<parent>/<name>".
std::filesystem::path release_side_dir(const std::filesystem::path& app_dir);

// The steps of a switch, in order; the hook hears each one once it is done.
enum class SwitchStep { Checked, Synced, Switched, Removed };
// Returning false stops the switch right there, as a kill would (tests).
using SwitchHook = std::function<bool(SwitchStep)>;

// The application folder is an unpacked release that holds nothing but its own entries, so an
// update may replace it.
Status<std::string> check_app_folder(const std::filesystem::path& app_dir);

// The unpacked release holds its list, exactly the entries on it, its desktop entry, and its
// program as an executable of this machine.
Status<std::string> check_release_folder(const std::filesystem::path& release);

// Puts the release unpacked in release_side_dir(app_dir) in place of `app_dir`, which must pass
// check_app_folder. On a failure before the switch the staged release is removed and the
// application folder is as it was.
Status<std::string> switch_release(const std::filesystem::path& app_dir,
                                   const SwitchHook& after_step = {});

// Removes a folder beside the application folder that an update made (a staged release, or
// an old one switched out): only what its list, or the older layout, names. True when it is
// gone; false when something else in it was kept, which `kept` then names.
Result<bool, std::string> remove_side_release(const std::filesystem::path& side,
                                              std::string* kept = nullptr);

// At start: removes what a cut install left beside the application folder (a staged release
// that was never switched in, or the old release that was switched out). True when something
// was removed.
Result<bool, std::string> repair_cut_install(const std::filesystem::path& app_dir);

}  // namespace kivoro
