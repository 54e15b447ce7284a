#include "lib/backup/backup_format.hpp"

#include "records/json.hpp"
#include "records/json_fields.hpp"

namespace kivoro {

namespace {

constexpr JsonField<BackupMemoryRow> kMemoryRowFields[] = {
    json_field<&BackupMemoryRow::memory_type>("memory_type"),
    json_field<&BackupMemoryRow::content>("content"),
    json_field<&BackupMemoryRow::importance_score>("importance_score"),
    json_field<&BackupMemoryRow::created_at>("created_at"),
    json_field<&BackupMemoryRow::updated_at>("updated_at"),
};

constexpr JsonField<BackupBlob> kBlobFields[] = {
    json_field<&BackupBlob::format>("format"),
    json_field<&BackupBlob::created_at>("created_at"),
    json_field<&BackupBlob::config>("config"),
    json_field<&BackupBlob::settings>("settings"),
    json_field<&BackupBlob::profile>("profile"),
    json_field<&BackupBlob::messages>("messages"),
    json_field<&BackupBlob::memories>("memories"),
};

constexpr JsonField<BackupEnvelope> kEnvelopeFields[] = {
    json_field<&BackupEnvelope::format>("format"),
    json_field<&BackupEnvelope::nonce_b64>("nonce_b64"),
    json_field<&BackupEnvelope::checksum_hex>("checksum_hex"),
    json_field<&BackupEnvelope::cipher_b64>("cipher_b64"),
};

}  // namespace

JsonStatus json_read_into(JsonReader& r, BackupMemoryRow& row) {
    return json_read_struct(r, row, kMemoryRowFields, "BackupMemoryRow");
}
JsonStatus json_read_into(JsonReader& r, BackupBlob& blob) {
    return json_read_struct(r, blob, kBlobFields, "BackupBlob");
}
JsonStatus json_read_into(JsonReader& r, BackupEnvelope& envelope) {
    return json_read_struct(r, envelope, kEnvelopeFields, "BackupEnvelope");
}

void json_write_value(std::string& out, const BackupMemoryRow& row) {
    json_write_struct(out, row, kMemoryRowFields);
}
void json_write_value(std::string& out, const BackupBlob& blob) {
    json_write_struct(out, blob, kBlobFields);
}
void json_write_value(std::string& out, const BackupEnvelope& envelope) {
    json_write_struct(out, envelope, kEnvelopeFields);
}

std::string to_json(const BackupMemoryRow& row) {
    return json_text(row);
}
std::string to_json(const BackupBlob& blob) {
    return json_text(blob);
}
std::string to_json(const BackupEnvelope& envelope) {
    return json_text(envelope);
}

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
