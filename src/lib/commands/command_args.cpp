#include "lib/commands/command_args.hpp"

#include "records/json.hpp"

namespace kivoro {

CommandArgs::CommandArgs(std::string_view command, std::string_view args_json)
    : command_(command), text_(args_json.empty() ? std::string_view("{}") : args_json) {}

Result<std::optional<std::string_view>> CommandArgs::member(std::string_view key) const {
    auto raw = json_member_text(text_, key);
    if (!raw) return fail(wrap(key, raw.error()));
    return raw.value();
}

std::string CommandArgs::wrap(std::string_view key, std::string_view inner) const {
    return "invalid args `" + std::string(key) + "` for command `" + command_ +
           "`: " + std::string(inner);
}

Result<std::vector<ChatAttachmentInput>> CommandArgs::attachments(std::string_view key) const {
    auto raw = member(key);
    if (!raw) return fail(raw.error());
    auto list = read_chat_attachments_json(raw.value());
    if (!list) return fail(wrap(key, list.error()));
    return std::move(list).value();
}

}  // namespace kivoro
