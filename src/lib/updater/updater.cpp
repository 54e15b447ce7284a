/*
 * Carries an update from the feed to the installed release: ask for it, download it, verify and
 * unpack it beside the application folder, then switch it in. download_update fetches the bytes
 * and hands them to stage_update, which can also be called alone and so repeats the settings
 * checks. Signature and release name are checked before the staging folder is touched, and the
 * archive's contents are approved before they are written. The functions share no state: the
 * result of staging is passed to install_update by the caller.
 */
#include "lib/updater/updater.hpp"

#include <spdlog/spdlog.h>

#include <set>
#include <tuple>

#include "lib/updater/minisign.hpp"
#include "lib/updater/release_files.hpp"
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

// A null flag means that the work cannot be cancelled.
bool cancelled(const CancelFlag* cancel) {
    return cancel != nullptr && cancel->load();
}

// Before anything is written: the archive holds exactly what its list names.
Status<std::string> approve_release_listing(const ArchiveListing& listing) {
    // An archive without the list and one whose list is empty look the same here, and both are
    // refused.
    if (listing.first_file.empty()) {
        return fail(std::string("the update holds no list of its files (") + kReleaseList + ")");
    }
    auto list = parse_release_list(listing.first_file);
    if (!list) return fail(list.error());
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const fs::path& file : listing.files) files.insert(file.string());
    for (const fs::path& folder : listing.folders) folders.insert(folder.string());
    // Runs once for files and once for folders, and in both directions: a listed name that is not
    // held is missing, a held name that is not listed is an extra. The mark only adds "/" to
    // folder names in the messages.
    for (const auto& [held, listed, mark] :
         {std::tuple{&files, &list->files, ""}, std::tuple{&folders, &list->folders, "/"}}) {
        for (const std::string& name : *listed) {
            if (held->count(name) == 0) return fail("the update holds no " + name + mark);
        }
        for (const std::string& name : *held) {
            if (listed->count(name) == 0) {
                return fail("the update holds " + name + mark + ", which its list does not name");
            }
        }
    }
    return {};
}

// A folder an earlier update left beside the application folder is cleared first.
Status<std::string> clear_side(const fs::path& side) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // something in the way.
    if (!fs::exists(fs::symlink_status(side, ec))) return {};
    std::string kept;
    // Success alone is not enough: the call can succeed and still report that the folder was not
    // removed. The message then names the entry it gave back in `kept`.
    if (auto removed = remove_side_release(side, &kept); removed && *removed) return {};
    return fail(foreign_entry_refusal(side, kept));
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
    // Looked at before the response, so that a request ended by the flag is reported as cancelled
    // and not as a failed check.
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    if (!response) return fail("update check failed: " + response.error());
    // Must come before the range test, which 204 would pass; its empty body would then be refused
    // as not being a JSON record.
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
    // Yields the trusted comment only once the signature holds for these archive bytes, so the
    // release check below works on signed text.
    auto comment = verify_minisign(archive, update.signature, *key);
    if (!comment) return fail(comment.error());
    if (auto release = check_signed_release(*comment, update.version, settings.current_version);
        !release) {
        return fail(release.error());
    }
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    if (auto folder = check_app_folder(app_dir); !folder) return fail(folder.error());
    const fs::path staging = update_staging_dir(app_dir);
    // The unpack needs a staging folder that does not exist yet.
    if (auto cleared = clear_side(staging); !cleared) return fail(cleared.error());
    // The entries lose the release folder's name on the way into staging. The list is read during
    // the first pass, so approve_release_listing can refuse before anything is written.
    auto files = unpack_update_archive(archive, staging, settings.limits, cancel,
                                       {kReleaseFolder, kReleaseList}, approve_release_listing);
    if (!files) return fail(files.error());
    // A failed unpack removes its own files, but here the unpack has succeeded, so the folder has
    // to be removed by this function.
    if (auto release = check_release_folder(staging); !release) {
        remove_side_release(staging);
        return fail(release.error());
    }
    return StagedUpdate{update.version, staging, std::move(files).value()};
}

Result<StagedUpdate, std::string> download_update(const UpdaterSettings& settings,
                                                  const UpdateInfo& update, const fs::path& app_dir,
                                                  const CancelFlag* cancel) {
    if (settings.from_package) return fail(kUpdatesFromPackage);
    if (settings.pubkey.empty()) return fail(kNoUpdateKey);
    // The parsed key is not kept, as stage_update parses it again; a malformed key is thus found
    // before a long download starts.
    if (auto key = parse_minisign_public_key(settings.pubkey); !key) return fail(key.error());
    if (auto address = check_download_address(update.url, settings.allow_loopback_http); !address) {
        return fail(address.error());
    }
    // Nothing is fetched for a folder the update could not replace.
    if (auto folder = check_app_folder(app_dir); !folder) return fail(folder.error());
    HttpRequest request;
    request.url = update.url;
    request.total_timeout = settings.download_timeout;
    request.cancel = cancel;
    auto response = http_send(request);
    // Also drops an archive that arrived in full if the flag was set in the meantime.
    if (cancelled(cancel)) return fail(kUpdateCancelled);
    if (!response) return fail("update download failed: " + response.error());
    if (response->status < 200 || response->status > 299) {
        return fail("update download failed: status " + std::to_string(response->status));
    }
    return stage_update(settings, update, response->body, app_dir, cancel);
}

Status<std::string> install_update(const StagedUpdate& staged, const fs::path& app_dir,
                                   const SwitchHook& after_step) {
    // switch_release is given only the application folder, so an update staged beside a different
    // one must be refused here.
    if (staged.staging != release_side_dir(app_dir)) return fail("no update is staged");
    auto installed = switch_release(app_dir, after_step);
    if (installed) spdlog::info("update {} installed in {}", staged.version, app_dir.string());
    return installed;
}

}  // namespace kivoro
