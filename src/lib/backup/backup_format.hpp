#pragma once

// The backup text and its records. The text is "KIVORO_BACKUP::" followed by the Base64 of the
// envelope's JSON; the envelope carries the nonce, the SHA-256 of the plaintext and the
// scrambled plaintext, which is the JSON of a BackupBlob.
//
// The three records have the JSON forms of the shared records (records/json.hpp): object or
// array form, every field required, unknown keys skipped, a repeated key fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/memories.hpp"
#include "records/json.hpp"
#include "records/json_reader.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::string_view kBackupPrefix = "KIVORO_BACKUP::";
inline constexpr std::string_view kBackupFormatTag = "kivoro-backup-v1";

// Limits of what an import reads, in bytes or rows.
inline constexpr std::size_t kMaxBackupTextBytes = 62'914'560;
inline constexpr std::size_t kMaxBackupPayloadBytes = 20'971'520;
inline constexpr std::size_t kMaxBackupMessages = 5'000;
inline constexpr std::size_t kMaxBackupMemories = 4'000;

// The bond scale this app's backups mark in the plaintext, under kBackupBondScaleKey, after the
// blob's own keys. A plaintext without it is an older backup whose bond may be on 0..10.
inline constexpr std::string_view kBackupBondScaleKey = "bond_scale";
inline constexpr std::uint32_t kBackupBondScale = 100;

// One memory as a backup carries it: the store's whole row.
using BackupMemoryRow = MemoryRow;

// The plaintext: the whole local state.
struct BackupBlob {
    std::string format;
    std::string created_at;
    AppConfig config;
    WindowSettings settings;
    BexoProfile profile;
    std::vector<ChatMessage> messages;
    std::vector<BackupMemoryRow> memories;
    // Not one of the JSON form's fields: the plaintext's mark, read and written beside them.
    std::optional<std::uint32_t> bond_scale;

    bool operator==(const BackupBlob&) const = default;
};

struct BackupEnvelope {
    std::string format;
    std::string nonce_b64;
    std::string checksum_hex;
    std::string cipher_b64;

    bool operator==(const BackupEnvelope&) const = default;
};

// JSON forms.
template <>
struct JsonForm<BackupMemoryRow> {
    static constexpr std::string_view name = "BackupMemoryRow";
    static constexpr JsonField<BackupMemoryRow> fields[] = {
        json_field<&BackupMemoryRow::memory_type>("memory_type"),
        json_field<&BackupMemoryRow::content>("content"),
        json_field<&BackupMemoryRow::importance_score>("importance_score"),
        json_field<&BackupMemoryRow::created_at>("created_at"),
        json_field<&BackupMemoryRow::updated_at>("updated_at"),
    };
};

template <>
struct JsonForm<BackupBlob> {
    static constexpr std::string_view name = "BackupBlob";
    static constexpr JsonField<BackupBlob> fields[] = {
        json_field<&BackupBlob::format>("format"),
        json_field<&BackupBlob::created_at>("created_at"),
        json_field<&BackupBlob::config>("config"),
        json_field<&BackupBlob::settings>("settings"),
        json_field<&BackupBlob::profile>("profile"),
        json_field<&BackupBlob::messages>("messages"),
        json_field<&BackupBlob::memories>("memories"),
    };
};

template <>
struct JsonForm<BackupEnvelope> {
    static constexpr std::string_view name = "BackupEnvelope";
    static constexpr JsonField<BackupEnvelope> fields[] = {
        json_field<&BackupEnvelope::format>("format"),
        json_field<&BackupEnvelope::nonce_b64>("nonce_b64"),
        json_field<&BackupEnvelope::checksum_hex>("checksum_hex"),
        json_field<&BackupEnvelope::cipher_b64>("cipher_b64"),
    };
};

// Strict readers of one JSON text (messages end with " at line L column C").
Result<BackupMemoryRow, std::string> read_backup_memory_row_json(std::string_view text);
// The blob with its bond scale mark, when the object carries a whole number there.
Result<BackupBlob, std::string> read_backup_blob_json(std::string_view text);
// The blob's JSON object with the mark as its last key when the blob has one.
std::string write_backup_blob_json(const BackupBlob& blob);
Result<BackupEnvelope, std::string> read_backup_envelope_json(std::string_view text);

}  // namespace kivoro
