#pragma once

// How the attachments of the latest message are described to the model: the summary block of the
// system prompt and the note list of the user's turn text.

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// The attachment block of the system prompt: the message, the count and one detail line per
// attachment, or the no-attachment line.
std::string attachment_summary_for_prompt(const std::vector<ChatAttachmentInput>& attachments,
                                          std::string_view language, std::string_view message);

// The user's turn text: the trimmed message alone without attachments, else the message with the
// note list ("- kind: name (mime)") in the language's frame.
std::string user_text_with_attachment_notes(std::string_view message,
                                            const std::vector<ChatAttachmentInput>& attachments,
                                            std::string_view language);

}  // namespace kivoro
