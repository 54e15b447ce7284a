#pragma once

#include <QImage>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lib/commands/command_args.hpp"
#include "records/result.hpp"

namespace kivoro::shell {

// The image a page names under `key`: an image handle (number), the bytes of an image file
// (a list of numbers), a path inside the file scope (text) or {rgba, width, height}. Nothing
// when the key is absent or null. The image comes back as RGBA, 8 bits a channel.
Result<std::optional<QImage>, std::string> image_arg(const CommandArgs& args, std::string_view key);
// The same for a value already read (errors name `key` of `args`' command).
Result<std::optional<QImage>, std::string> image_value(const nlohmann::json& value,
                                                       const CommandArgs& args,
                                                       std::string_view key);

}  // namespace kivoro::shell
