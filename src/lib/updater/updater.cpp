#include "lib/updater/updater.hpp"

#include <spdlog/spdlog.h>

#include "lib/updater/minisign.hpp"
#include "lib/updater/release_switch.hpp"
#include "lib/updater/update_trust.hpp"
#include "net/http_client.hpp"

namespace kivoro {

namespace fs = std::filesystem;

fs::path update_staging_dir(const fs::path& app_dir) {
    return release_side_dir(app_dir);
}

bool updates_available(const UpdaterSettings& settings) {
    return !settings.from_package && !settings.endpoint.empty() && !settings.pubkey.empty();
}

namespace {

bool cancelled(const CancelFlag* cancel) {
    return cancel != nullptr && cancel->load();
}

}  // namespace

Result<std::optional<UpdateInfo>, std::string> check_for_update(const UpdaterSettings& settings,
                                                                const CancelFlag* cancel) {
    if (settings.from_package) return fail(kUpdatesFromPackage);
    if (settings.endpoint.empty()) return fail("no update server is configured");
    if (settings.pubkey.empty()) return fail(kNoUpdateKey);
    HttpRequest request;
    request.url = fill_feed_address(settings.endpoint, settings.current_version);
    request.headers.push_back({"Accept", "application/json"});
    request.total_timeout = settings.feed_timeout;
    request.cancel = cancel;
    auto response = http_send(request);
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    if (!response) return fail("update check failed: " + response.error());
    if (response->status == 204) return std::optional<UpdateInfo>();
    if (response->status < 200 || response->status > 299) {
        return fail("update check failed: status " + std::to_string(response->status));
    }
    return read_update_feed(response->body, settings.current_version);
}

Result<StagedUpdate, std::string> stage_update(const UpdaterSettings& settings,
                                               const UpdateInfo& update, std::string_view archive,
                                               const fs::path& app_dir, const CancelFlag* cancel) {
    if (settings.from_package) return fail(kUpdatesFromPackage);
    if (settings.pubkey.empty()) return fail(kNoUpdateKey);
    auto key = parse_minisign_public_key(settings.pubkey);
    if (!key) return fail(key.error());
    auto comment = verify_minisign(archive, update.signature, *key);
    if (!comment) return fail(comment.error());
    if (auto release = check_signed_release(*comment, update.version, settings.current_version);
        !release) {
        return fail(release.error());
    }
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    const fs::path staging = update_staging_dir(app_dir);
    std::error_code ec;
    fs::remove_all(staging, ec);
    auto files = unpack_update_archive(archive, staging, settings.limits, cancel);
    if (!files) return fail(files.error());
    if (auto release = check_release_folder(staging); !release) {
        fs::remove_all(staging, ec);
        return fail(release.error());
    }
    return StagedUpdate{update.version, staging, std::move(files).value()};
}

Result<StagedUpdate, std::string> download_update(const UpdaterSettings& settings,
                                                  const UpdateInfo& update, const fs::path& app_dir,
                                                  const CancelFlag* cancel) {
    if (settings.from_package) return fail(kUpdatesFromPackage);
    if (settings.pubkey.empty()) return fail(kNoUpdateKey);
    if (auto key = parse_minisign_public_key(settings.pubkey); !key) return fail(key.error());
    if (auto address = check_download_address(update.url, settings.allow_loopback_http); !address) {
        return fail(address.error());
    }
    HttpRequest request;
    request.url = update.url;
    request.total_timeout = settings.download_timeout;
    request.cancel = cancel;
    auto response = http_send(request);
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    if (!response) return fail("update download failed: " + response.error());
    if (response->status < 200 || response->status > 299) {
        return fail("update download failed: status " + std::to_string(response->status));
    }
    return stage_update(settings, update, response->body, app_dir, cancel);
}

Status<std::string> install_update(const StagedUpdate& staged, const fs::path& app_dir,
                                   const SwitchHook& after_step) {
    if (staged.staging != release_side_dir(app_dir)) return fail("no update is staged");
    auto installed = switch_release(app_dir, after_step);
    if (installed) spdlog::info("update {} installed in {}", staged.version, app_dir.string());
    return installed;
}

}  // namespace kivoro
