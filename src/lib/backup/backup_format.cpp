#include "lib/backup/backup_format.hpp"

namespace kivoro {

Result<BackupMemoryRow, std::string> read_backup_memory_row_json(std::string_view text) {
    return json_read_text<BackupMemoryRow>(text);
}
Result<BackupBlob, std::string> read_backup_blob_json(std::string_view text) {
    return json_read_text<BackupBlob>(text);
}
Result<BackupEnvelope, std::string> read_backup_envelope_json(std::string_view text) {
    return json_read_text<BackupEnvelope>(text);
}

}  // namespace kivoro
