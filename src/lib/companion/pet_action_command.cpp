#include "lib/companion/pet_action_command.hpp"

#include <cstdint>
#include <vector>

#include "db/history.hpp"
#include "db/pet_actions.hpp"
#include "db/settings.hpp"
#include "lib/companion/pet_action_lines.hpp"
#include "lib/companion/variant_pick.hpp"
#include "records/local_time.hpp"
#include "records/preferences.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kActions[] = {"feed", "rest", "play"};
constexpr std::uint32_t kRecentTurns = 30;
constexpr std::string_view kAssistantRole = "assistant";

std::uint64_t pet_action_seed(const BexoProfile& profile, std::string_view action,
                              std::string_view outcome) {
    return unix_nanos(clock_now()) ^ (static_cast<std::uint64_t>(profile.days_alive) << 9) ^
           (static_cast<std::uint64_t>(profile.bond_level) << 3) ^
           (static_cast<std::uint64_t>(profile.conversation_count) << 17) ^ fnv1a64(action) ^
           fnv1a64(outcome);
}

}  // namespace

Result<PetActionPayload, std::string> perform_pet_action(
    AppState& state, std::string_view action, const std::optional<std::string>& language_override) {
    const std::string canonical = lowercase_full(trim_unicode(action));
    bool known = false;
    for (std::string_view a : kActions) known = known || a == canonical;
    if (!known) return fail("invalid action");

    std::optional<std::string> language;
    if (language_override) language = normalize_language(*language_override);

    return with_db(state, [&](Database& db) -> DbResult<PetActionPayload> {
        auto config = load_app_config(db);
        if (!config.ok()) return fail(std::move(config).error());
        if (language) config->language = *language;

        auto applied = apply_pet_action(db, canonical);
        if (!applied.ok()) return fail(std::move(applied).error());

        auto history = recent_messages(db, kRecentTurns);
        if (!history.ok()) return fail(std::move(history).error());
        std::vector<std::string> recent_lines;
        for (const ChatMessage& m : *history) {
            if (m.role == kAssistantRole) recent_lines.push_back(m.content);
        }

        const BexoProfile& profile = applied->profile;
        const LineVariant line =
            pet_action_line(*config, profile, canonical, applied->outcome, applied->seconds,
                            recent_lines, pet_action_seed(profile, canonical, applied->outcome));

        auto stored = append_message(db, kAssistantRole, line.text, line.mood);
        if (!stored.ok()) return fail(std::move(stored).error());
        return PetActionPayload{canonical, std::move(stored).value(), profile};
    });
}

}  // namespace kivoro
