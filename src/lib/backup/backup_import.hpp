#pragma once

// Import of a backup text: checked layer by layer without the lock, then restored in one
// transaction, answered with a fresh snapshot and the restored geometry put onto the window.

#include <string>
#include <string_view>

#include "lib/backup/backup_format.hpp"
#include "lib/window/window_handle.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

// Texts of the import's checks, in the order they are made.
inline constexpr const char* kBackupEmpty = "backup file is empty";
inline constexpr const char* kBackupTooLarge = "backup file is too large";
inline constexpr const char* kBackupFormatInvalid = "backup file format is invalid";
inline constexpr const char* kBackupPayloadTooLarge = "backup payload is too large";
inline constexpr const char* kBackupEnvelopeInvalid = "backup envelope is invalid";
inline constexpr const char* kBackupVersionUnsupported = "backup version is not supported";
inline constexpr const char* kBackupNonceInvalid = "backup nonce is invalid";
inline constexpr const char* kBackupNonceLengthInvalid = "backup nonce length is invalid";
inline constexpr const char* kBackupPayloadInvalid = "backup payload is invalid";
inline constexpr const char* kBackupChecksumMismatch = "backup checksum mismatch";
inline constexpr const char* kBackupContentUnreadable = "backup content cannot be read";
inline constexpr const char* kBackupFormatMismatch = "backup format mismatch";
inline constexpr const char* kBackupTooManyMessages = "backup message count is too large";
inline constexpr const char* kBackupTooManyMemories = "backup memory count is too large";

// The text down to the blob: prefix, Base64, envelope, nonce, cipher, checksum and blob JSON.
// Reads no state; the first failing check gives its text.
Result<BackupBlob, std::string> decode_backup_blob(std::string_view text);

// The blob's own format tag, its row counts, and the roles of its turns: a turn whose role is
// neither "user" nor "assistant" refuses the whole backup as unreadable.
Status<std::string> check_backup_blob(const BackupBlob& blob);

// The command. Nothing is written unless every check passes; a failing window is ignored.
Result<BootstrapPayload, std::string> import_local_backup(AppState& state,
                                                          const MainWindowLookup& main_window,
                                                          std::string_view raw_backup);

// Puts the stored geometry onto the main window when there is one; failures are ignored.
void reapply_main_window(const MainWindowLookup& main_window, const WindowSettings& settings);

}  // namespace kivoro
