#pragma once

// The rules for the attachments of one chat message, and how a user turn with attachments is
// stored.

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::size_t kMaxChatAttachments = 4;

// The cleaned list in the same order, or the first broken rule's text ("too many attachments,
// maximum is 4", "invalid attachment kind", "attachment size cannot be zero", "attachment
// '{name}' exceeds size limit for {kind}", "total attachment size exceeds limit").
Result<std::vector<ChatAttachmentInput>> sanitize_chat_attachments(
    std::vector<ChatAttachmentInput> attachments);

// "image" / "gambar" for images, "video" for videos, "file" for every other kind.
std::string_view attachment_kind_word(std::string_view kind, bool english);

// "image:cat.png" ("gambar:cat.png" unless the language is exactly "en"), "video:…", "file:…".
std::vector<std::string> attachment_kind_labels(const std::vector<ChatAttachmentInput>& attachments,
                                                std::string_view language);

// The trimmed message, and with attachments a label line: "{message}\n[attachments] {labels}"
// ("[lampiran] " unless English), or the label line alone for an empty message.
std::string compose_user_storage_content(std::string_view message,
                                         const std::vector<ChatAttachmentInput>& attachments,
                                         const AppConfig& config);

}  // namespace kivoro
