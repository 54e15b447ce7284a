#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/commands/command_args.hpp"
#include "shell/ops/resource_table.hpp"

namespace kivoro::shell {

// The menu (or submenu) a page names under `key` as [rid, kind]; nullptr for null or absent.
Result<std::shared_ptr<MenuNode>, std::string> menu_arg(const CommandArgs& args,
                                                        std::string_view key);

}  // namespace kivoro::shell
