#pragma once

// The self-update: ask the feed, download the archive, check its minisign signature against
// the build's public key and the release its signature names (update_trust.hpp) before
// anything is unpacked, unpack it into a staging folder beside the application folder, then
// switch the whole release in (release_switch.hpp). The steps block; a cancel flag set from
// another thread ends a request or an unpack soon after, with nothing left staged. An app
// installed from the Debian package leaves its updates to the package manager.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/updater/release_switch.hpp"
#include "lib/updater/update_archive.hpp"
#include "lib/updater/update_feed.hpp"
#include "records/result.hpp"

namespace kivoro {

struct UpdaterSettings {
    std::string endpoint;  // the feed address; empty: no update server
    std::string pubkey;    // minisign public key; empty: nothing is ever installed
    std::string current_version;
    std::chrono::milliseconds feed_timeout{20'000};
    std::chrono::milliseconds download_timeout{600'000};
    UnpackLimits limits;
    // Test builds only: loopback "http:" download addresses.
    bool allow_loopback_http = false;
    // Installed from the package: no feed is asked, nothing is installed.
    bool from_package = false;
};

using CancelFlag = std::atomic<bool>;

struct StagedUpdate {
    std::string version;
    std::filesystem::path staging;
    std::vector<std::filesystem::path> files;
};

inline constexpr char kNoUpdateKey[] =
    "updates are not installed: this build has no update public key";
inline constexpr char kUpdatesFromPackage[] =
    "updates come from the package manager: this copy was installed from its package";

// A feed and a key, and not installed from the package: only then can an update be installed,
// so only then is the feed asked.
bool updates_available(const UpdaterSettings& settings);

// Where a download is unpacked: beside the application folder, on the same file system.
std::filesystem::path update_staging_dir(const std::filesystem::path& app_dir);

// Without a key the feed is not asked at all (nothing it offers could be installed).
Result<std::optional<UpdateInfo>, std::string> check_for_update(const UpdaterSettings& settings,
                                                                const CancelFlag* cancel = nullptr);

// Downloads, verifies and unpacks into the staging folder (a previous one is removed first).
// Nothing is written when the key is missing, the address is not allowed, the signature does
// not hold or names another release, or the download is cancelled.
Result<StagedUpdate, std::string> download_update(const UpdaterSettings& settings,
                                                  const UpdateInfo& update,
                                                  const std::filesystem::path& app_dir,
                                                  const CancelFlag* cancel = nullptr);

// Verifies and unpacks archive bytes already at hand.
Result<StagedUpdate, std::string> stage_update(const UpdaterSettings& settings,
                                               const UpdateInfo& update, std::string_view archive,
                                               const std::filesystem::path& app_dir,
                                               const CancelFlag* cancel = nullptr);

Status<std::string> install_update(const StagedUpdate& staged, const std::filesystem::path& app_dir,
                                   const SwitchHook& after_step = {});

}  // namespace kivoro
