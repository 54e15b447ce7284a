#pragma once

// The self-update: ask the feed, download the archive, check its minisign signature against
// the build's public key before anything is unpacked, unpack it into a staging folder inside
// the application folder, then move its files over the application folder's.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
};

struct StagedUpdate {
    std::string version;
    std::filesystem::path staging;
    std::vector<std::filesystem::path> files;
};

inline constexpr char kNoUpdateKey[] =
    "updates are not installed: this build has no update public key";

// A feed and a key: only then can an update be installed, so only then is the feed asked.
bool updates_available(const UpdaterSettings& settings);

std::filesystem::path update_staging_dir(const std::filesystem::path& app_dir);
std::filesystem::path update_backup_dir(const std::filesystem::path& app_dir);

// Without a key the feed is not asked at all (nothing it offers could be installed).
Result<std::optional<UpdateInfo>, std::string> check_for_update(const UpdaterSettings& settings);

// Downloads, verifies and unpacks into the staging folder (a previous one is removed first).
// Nothing is written when the key is missing or the signature does not hold.
Result<StagedUpdate, std::string> download_update(const UpdaterSettings& settings,
                                                  const UpdateInfo& update,
                                                  const std::filesystem::path& app_dir);

// Verifies and unpacks archive bytes already at hand.
Result<StagedUpdate, std::string> stage_update(const UpdaterSettings& settings,
                                               const UpdateInfo& update, std::string_view archive,
                                               const std::filesystem::path& app_dir);

Status<std::string> install_update(const StagedUpdate& staged,
                                   const std::filesystem::path& app_dir);

}  // namespace kivoro
