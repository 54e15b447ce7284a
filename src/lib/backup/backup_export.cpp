#include "lib/backup/backup_export.hpp"

#include <utility>
#include <vector>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "db/pet_state.hpp"
#include "db/settings.hpp"
#include "lib/app/app_state.hpp"
#include "lib/backup/backup_scramble.hpp"
#include "records/base64.hpp"
#include "records/clock.hpp"
#include "records/json.hpp"

namespace kivoro {

namespace {

constexpr const char* kPayloadTooLarge = "backup payload is too large";

// Leaves out the oldest items until at least `excess` bytes of the JSON array are gone (or the
// array is empty) and returns the bytes removed. Each removed item takes its comma along, except
// the last one left in the array.
template <class T>
std::size_t drop_oldest(std::vector<T>& items, std::size_t excess) {
    std::size_t removed = 0;
    std::size_t count = 0;
    std::string scratch;
    while (count < items.size() && removed < excess) {
        scratch.clear();
        json_write_value(scratch, items[count]);
        removed += scratch.size() + (count + 1 < items.size() ? 1 : 0);
        ++count;
    }
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count));
    return removed;
}

}  // namespace

DbResult<BackupBlob> read_backup_blob(Database& db) {
    BackupBlob blob;
    blob.format = std::string(kBackupFormatTag);
    blob.bond_scale = kBackupBondScale;
    auto config = load_app_config(db);
    if (!config.ok()) return fail(std::move(config).error());
    blob.config = std::move(config).value();
    auto settings = load_settings(db);
    if (!settings.ok()) return fail(std::move(settings).error());
    blob.settings = std::move(settings).value();
    auto profile = refresh_profile_for_reading(db);
    if (!profile.ok()) return fail(std::move(profile).error());
    blob.profile = std::move(profile).value();
    auto messages = recent_messages(db, kMaxBackupMessages);
    if (!messages.ok()) return fail(std::move(messages).error());
    blob.messages = std::move(messages).value();
    auto memories = newest_memory_rows(db, kMaxBackupMemories);
    if (!memories.ok()) return fail(std::move(memories).error());
    blob.memories = std::move(memories).value();
    blob.created_at = now_iso();
    return blob;
}

std::size_t backup_envelope_size(std::size_t plaintext_bytes) {
    // The nonce and checksum texts have fixed lengths; only the cipher text grows.
    static const std::size_t overhead =
        to_json(BackupEnvelope{std::string(kBackupFormatTag),
                               std::string(base64_encoded_size(kBackupNonceBytes), 'A'),
                               std::string(64, '0'), ""})
            .size();
    return overhead + base64_encoded_size(plaintext_bytes);
}

Result<std::string, std::string> write_fitting_backup_plaintext(BackupBlob& blob,
                                                                std::size_t max_envelope_bytes) {
    if (backup_envelope_size(0) > max_envelope_bytes) return fail(kPayloadTooLarge);
    // Largest plaintext whose Base64 still fits.
    const std::size_t max_plaintext = (max_envelope_bytes - backup_envelope_size(0)) / 4 * 3;

    std::string plaintext = write_backup_blob_json(blob);
    if (plaintext.size() <= max_plaintext) return plaintext;

    std::size_t excess = plaintext.size() - max_plaintext;
    const std::size_t removed = drop_oldest(blob.messages, excess);
    if (removed < excess) drop_oldest(blob.memories, excess - removed);

    plaintext = write_backup_blob_json(blob);
    if (plaintext.size() > max_plaintext) return fail(kPayloadTooLarge);
    return plaintext;
}

std::string encode_backup_text(std::string_view plaintext, std::string_view nonce) {
    BackupEnvelope envelope;
    envelope.format = std::string(kBackupFormatTag);
    envelope.nonce_b64 = base64_encode(nonce);
    envelope.checksum_hex = sha256_hex(plaintext);
    envelope.cipher_b64 = base64_encode(xor_with_backup_keystream(plaintext, nonce));

    std::string envelope_json;
    envelope_json.reserve(backup_envelope_size(plaintext.size()));
    json_write_value(envelope_json, envelope);
    envelope = {};

    std::string text;
    text.reserve(kBackupPrefix.size() + base64_encoded_size(envelope_json.size()));
    text += kBackupPrefix;
    base64_encode_append(text, envelope_json);
    return text;
}

Result<std::string, std::string> export_local_backup(AppState& state) {
    auto read = with_db(state, [](Database& db) { return read_backup_blob(db); });
    if (!read.ok()) return fail(std::move(read).error());
    Result<std::string, std::string> plaintext = [&] {
        BackupBlob blob = std::move(read).value();
        return write_fitting_backup_plaintext(blob);
    }();
    if (!plaintext.ok()) return fail(std::move(plaintext).error());

    const std::uint64_t counter = take_backup_nonce_counter();
    const std::int64_t unix_nanos = clock_now().time_since_epoch().count();
    return encode_backup_text(plaintext.value(), derive_backup_nonce(counter, unix_nanos));
}

}  // namespace kivoro
