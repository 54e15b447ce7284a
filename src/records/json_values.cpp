#include "records/json_values.hpp"

#include "records/text.hpp"

namespace kivoro {

const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> json_trimmed_string(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = json_member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return trim_unicode(value->get_ref<const std::string&>());
}

}  // namespace kivoro
