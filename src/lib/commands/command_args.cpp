#include "lib/commands/command_args.hpp"

#include "records/json.hpp"

namespace kivoro {

namespace {

std::string_view trim_json_space(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

Result<CommandArgs> CommandArgs::read(std::string_view command, std::string_view args_json) {
    // No arguments at all: an empty text or a bare null.
    const bool none = args_json.empty() || trim_json_space(args_json) == "null";
    CommandArgs args(command, std::string(none ? std::string_view("{}") : args_json));
    auto members = json_object_members(args.text_);
    if (!members) {
        const JsonObjectError& e = members.error();
        return fail(args.wrap(e.key ? std::string_view(*e.key) : kWholeArgsKey, e.message));
    }
    args.members_ = std::move(members).value();
    return args;
}

Result<std::optional<std::string_view>> CommandArgs::member(std::string_view key) const {
    // The last of a repeated key, as a parsed object keeps it.
    for (auto m = members_.rbegin(); m != members_.rend(); ++m) {
        if (m->key == key)
            return std::optional(std::string_view(text_).substr(m->offset, m->length));
    }
    return std::optional<std::string_view>{};
}

std::string command_args_error(std::string_view command, std::string_view key,
                               std::string_view inner) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(inner);
}

std::string CommandArgs::wrap(std::string_view key, std::string_view inner) const {
    return command_args_error(command_, key, inner);
}

Result<std::vector<ChatAttachmentInput>> CommandArgs::attachments(std::string_view key) const {
    auto raw = member(key);
    if (!raw) return fail(raw.error());
    auto list = read_chat_attachments_json(raw.value());
    if (!list) return fail(wrap(key, list.error()));
    return std::move(list).value();
}

}  // namespace kivoro
