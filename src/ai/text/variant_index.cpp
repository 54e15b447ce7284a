#include "ai/text/variant_index.hpp"

#include <cstdint>
#include <string>

#include "ai/text/siphash.hpp"

namespace kivoro {

std::size_t variant_index(std::string_view seed, std::size_t count) {
    if (count == 0) return 0;
    std::string bytes;
    bytes.reserve(seed.size() + 1);
    bytes.append(seed);
    bytes.push_back(static_cast<char>(0xff));
    return static_cast<std::size_t>(siphash13(bytes) % static_cast<std::uint64_t>(count));
}

std::string seeded_line(std::span<const BilingualText> lines, bool english, std::string_view seed,
                        std::initializer_list<std::string_view> values) {
    if (lines.empty()) return {};
    return fill_placeholders(lines[variant_index(seed, lines.size())].text(english), values);
}

std::string seed_text(std::string_view tag, std::initializer_list<std::string_view> parts) {
    std::string seed(tag);
    for (std::string_view part : parts) seed.append("|").append(part);
    return seed;
}

}  // namespace kivoro
