#pragma once

// Export of the whole local state as one backup text.

#include <cstddef>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "lib/backup/backup_format.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

// Reads what a backup holds, under the caller's lock: the preferences, the window settings, the
// profile brought up to the present (and persisted), the newest 5,000 messages and the newest
// 4,000 memories (both ascending by id), and created_at = now.
DbResult<BackupBlob> read_backup_blob(Database& db);

// Size of the envelope JSON for a plaintext of `plaintext_bytes`.
std::size_t backup_envelope_size(std::size_t plaintext_bytes);

// The blob's JSON text, made to fit an envelope of at most `max_envelope_bytes`: the oldest
// messages are left out until it fits, then the oldest memories. `blob` is trimmed to what was
// written. Fails with "backup payload is too large" when even that is not enough.
Result<std::string, std::string> write_fitting_backup_plaintext(
    BackupBlob& blob, std::size_t max_envelope_bytes = kMaxBackupPayloadBytes);

// The backup text of a plaintext scrambled under `nonce`.
std::string encode_backup_text(std::string_view plaintext, std::string_view nonce);

// The command: the store read in one locked block, then everything else without the lock.
Result<std::string, std::string> export_local_backup(AppState& state);

}  // namespace kivoro
