#include "lib/companion/variant_pick.hpp"

#include <algorithm>
#include <cstddef>
#include <set>

#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::size_t kRecentWindow = 6;

constexpr BilingualText kEtaMoment = {.en = "a moment", .id = "sebentar"};
constexpr BilingualText kEtaOneMinute = {.en = "1 minute", .id = "1 menit"};
constexpr BilingualText kEtaMinutes = {.en = "{0} minutes", .id = "{0} menit"};  // {0} the minutes

std::string comparable(std::string_view text) {
    return lowercase_full(trim_unicode(text));
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = kFnvOffsetBasis;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return hash;
}

LineVariant pick_non_repeating_variant(const std::vector<LineVariant>& variants,
                                       const std::vector<std::string>& recent_lines,
                                       std::uint64_t seed) {
    const std::size_t n = variants.size();
    if (n == 0) return {};
    const std::size_t idx = static_cast<std::size_t>(seed % n);

    std::set<std::string> recent;
    const std::size_t from =
        recent_lines.size() > kRecentWindow ? recent_lines.size() - kRecentWindow : 0;
    for (std::size_t i = from; i < recent_lines.size(); ++i)
        recent.insert(comparable(recent_lines[i]));

    if (recent.empty() || !recent.contains(comparable(variants[idx].text))) return variants[idx];

    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < n; ++i) {
        if (!recent.contains(comparable(variants[i].text))) fresh.push_back(i);
    }
    if (!fresh.empty())
        return variants[fresh[static_cast<std::size_t>((seed >> 11) % fresh.size())]];
    if (n == 1) return variants[0];
    return variants[(idx + static_cast<std::size_t>((seed >> 7) % (n - 1)) + 1) % n];
}

std::string format_eta(std::string_view language, std::uint32_t seconds) {
    const bool en = is_english(language);
    if (seconds == 0) return std::string(kEtaMoment.text(en));
    const std::uint32_t minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
    if (minutes < 2) return std::string(kEtaOneMinute.text(en));
    return fill_placeholders(kEtaMinutes.text(en), {std::to_string(minutes)});
}

}  // namespace kivoro
