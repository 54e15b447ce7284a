#include "lib/backup/backup_import.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "lib/app/app_state.hpp"
#include "lib/app/bootstrap.hpp"
#include "lib/app/usable_store.hpp"
#include "lib/backup/backup_restore.hpp"
#include "lib/backup/backup_scramble.hpp"
#include "lib/backup/backup_trim.hpp"
#include "records/base64.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// The roles a restored turn may have; a blank role is left out by the restore.
constexpr std::string_view kRestoredRoles[] = {"user", "assistant"};

bool restorable_role(std::string_view role) {
    const std::string_view trimmed = trim_ends(role);
    if (trimmed.empty()) return true;
    return std::find(std::begin(kRestoredRoles), std::end(kRestoredRoles), trimmed) !=
           std::end(kRestoredRoles);
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

Result<BackupBlob, std::string> decode_backup_blob(std::string_view text) {
    std::string_view body = trim_ends(text);
    if (body.empty()) return fail(kBackupEmpty);
    if (body.size() > kMaxBackupTextBytes) return fail(kBackupTooLarge);

    if (body.starts_with(kBackupPrefix)) body.remove_prefix(kBackupPrefix.size());

    // Sizes are known from the texts' lengths: nothing too large is ever decoded.
    if (base64_decoded_size(body) > kMaxBackupPayloadBytes) return fail(kBackupPayloadTooLarge);
    std::optional<std::string> envelope_json = base64_decode(body);
    if (!envelope_json) return fail(kBackupFormatInvalid);

    auto envelope = read_backup_envelope_json(*envelope_json);
    if (!envelope.ok()) return fail(kBackupEnvelopeInvalid);
    envelope_json.reset();
    if (trim_unicode(envelope->format) != kBackupFormatTag) return fail(kBackupVersionUnsupported);

    std::optional<std::string> nonce = base64_decode(trim_ends(envelope->nonce_b64));
    if (!nonce) return fail(kBackupNonceInvalid);
    if (nonce->size() != kBackupNonceBytes) return fail(kBackupNonceLengthInvalid);

    const std::string_view cipher_text = trim_ends(envelope->cipher_b64);
    if (base64_decoded_size(cipher_text) > kMaxBackupPayloadBytes) {
        return fail(kBackupPayloadTooLarge);
    }
    std::optional<std::string> cipher = base64_decode(cipher_text);
    if (!cipher) return fail(kBackupPayloadInvalid);

    const std::string plaintext = xor_with_backup_keystream(*cipher, *nonce);
    cipher.reset();
    if (!ascii_equal_ignoring_case(sha256_hex(plaintext), trim_unicode(envelope->checksum_hex))) {
        return fail(kBackupChecksumMismatch);
    }

    auto blob = read_backup_blob_json(plaintext);
    if (!blob.ok()) return fail(kBackupContentUnreadable);
    return std::move(blob).value();
}

Status<std::string> check_backup_blob(const BackupBlob& blob) {
    if (trim_unicode(blob.format) != kBackupFormatTag) return fail(kBackupFormatMismatch);
    if (blob.messages.size() > kMaxBackupMessages) return fail(kBackupTooManyMessages);
    if (blob.memories.size() > kMaxBackupMemories) return fail(kBackupTooManyMemories);
    for (const ChatMessage& message : blob.messages) {
        if (!restorable_role(message.role)) return fail(kBackupContentUnreadable);
    }
    return {};
}

void reapply_main_window(const MainWindowLookup& main_window, const WindowSettings& settings) {
    if (!main_window) return;
    if (std::optional<WindowHandle> window = main_window()) {
        (void)apply_window_settings(*window, settings);
    }
}

Result<BootstrapPayload, std::string> import_local_backup(AppState& state,
                                                          const MainWindowLookup& main_window,
                                                          std::string_view raw_backup) {
    auto blob = decode_backup_blob(raw_backup);
    if (!blob.ok()) return fail(std::move(blob).error());
    if (auto checked = check_backup_blob(blob.value()); !checked.ok()) {
        return fail(std::move(checked).error());
    }

    auto restored =
        run_on_usable_store(state, [&](Database& db) { return restore_backup_blob(db, *blob); });
    if (!restored.ok()) return fail(std::move(restored).error());

    auto payload = with_db(state, [](Database& db) { return build_bootstrap_payload(db); });
    if (!payload.ok()) return fail(std::move(payload).error());

    reapply_main_window(main_window, payload->settings);
    return std::move(payload).value();
}

}  // namespace kivoro
