#pragma once

// Reading loosely shaped JSON with nlohmann::json, member by member (see records/json_reader.hpp
// for which reader to use).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kivoro {

// The member `key` of `object` trimmed of Unicode white space, when `object` is an object and
// the member is a string; nullopt otherwise.
std::optional<std::string> json_trimmed_string(const nlohmann::json& object, std::string_view key);

// A member, or nullptr when `object` is not an object or has no such member.
const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key);

}  // namespace kivoro
