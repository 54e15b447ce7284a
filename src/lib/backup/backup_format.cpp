#include "lib/backup/backup_format.hpp"

#include <charconv>
#include <system_error>

namespace kivoro {

Result<BackupMemoryRow, std::string> read_backup_memory_row_json(std::string_view text) {
    return json_read_text<BackupMemoryRow>(text);
}
Result<BackupBlob, std::string> read_backup_blob_json(std::string_view text) {
    auto blob = json_read_text<BackupBlob>(text);
    if (!blob.ok()) return blob;
    // An array form or an unreadable mark leaves the blob unmarked.
    auto mark = json_member_text(text, kBackupBondScaleKey);
    if (mark.ok() && mark.value()) {
        std::uint32_t scale = 0;
        const std::string_view digits = **mark;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), scale);
        if (error == std::errc{} && end == digits.data() + digits.size()) blob->bond_scale = scale;
    }
    return blob;
}

std::string write_backup_blob_json(const BackupBlob& blob) {
    std::string out = to_json(blob);
    if (!blob.bond_scale) return out;
    out.pop_back();  // the object's closing brace
    out += ",\"";
    out += kBackupBondScaleKey;
    out += "\":";
    out += std::to_string(*blob.bond_scale);
    out += '}';
    return out;
}
Result<BackupEnvelope, std::string> read_backup_envelope_json(std::string_view text) {
    return json_read_text<BackupEnvelope>(text);
}

}  // namespace kivoro
