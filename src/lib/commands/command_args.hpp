#pragma once

// Reading a command's named arguments from the JSON text of its argument object. Every
// failure is "invalid args `{key}` for command `{command}`: {inner}".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_reader.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// "invalid args `{key}` for command `{command}`: {inner}"
std::string command_args_error(std::string_view command, std::string_view key,
                               std::string_view inner);

// Key named in the error when the argument text as a whole is not one JSON object.
inline constexpr std::string_view kWholeArgsKey = "args";

class CommandArgs {
  public:
    // Reads the argument text once. Text that is not one JSON object fails, naming the key whose
    // value is broken (or kWholeArgsKey). An empty text or null reads as "{}".
    static Result<CommandArgs> read(std::string_view command, std::string_view args_json);

    // A key that must be there: absent is "command {c} missing required key {k}", a value of
    // the wrong kind (null included) is the JSON reader's description.
    template <class T>
    Result<T> required(std::string_view key) const {
        auto raw = member(key);
        if (!raw) return fail(raw.error());
        if (!raw.value()) {
            return fail(
                wrap(key, "command " + command_ + " missing required key " + std::string(key)));
        }
        auto value = json_read_text<T>(*raw.value(), false);
        if (!value) return fail(wrap(key, value.error()));
        return std::move(value).value();
    }

    // A key that may be absent or null.
    template <class T>
    Result<std::optional<T>> optional(std::string_view key) const {
        auto raw = member(key);
        if (!raw) return fail(raw.error());
        if (!raw.value()) return std::optional<T>{};
        auto value = json_read_text<std::optional<T>>(*raw.value(), false);
        if (!value) return fail(wrap(key, value.error()));
        return std::move(value).value();
    }

    // The raw JSON text of a key's value; nothing when the key is absent.
    Result<std::optional<std::string_view>> raw(std::string_view key) const { return member(key); }

    // The optional attachment list (absent or null: none).
    Result<std::vector<ChatAttachmentInput>> attachments(std::string_view key) const;

    const std::string& command() const { return command_; }

  private:
    CommandArgs(std::string_view command, std::string text)
        : command_(command), text_(std::move(text)) {}

    Result<std::optional<std::string_view>> member(std::string_view key) const;
    std::string wrap(std::string_view key, std::string_view inner) const;

    std::string command_;
    std::string text_;
    std::vector<JsonObjectMember> members_;
};

// Reads one argument into `var`, or returns its failure from the enclosing function.
#define KIVORO_ARG(var, expr)                                    \
    auto var##_read = (expr);                                    \
    if (!var##_read) return fail(std::move(var##_read).error()); \
    [[maybe_unused]] auto var = std::move(var##_read).value()

}  // namespace kivoro
