#include "lib/companion/milestones.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "db/meter.hpp"
#include "db/pet_state.hpp"
#include "records/bilingual.hpp"
#include "records/clock.hpp"
#include "records/local_time.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kMilestoneDays[] = {365, 100, 30, 7, 1};

constexpr BilingualText kFirstDayLabel = {.en = "our first day together",
                                          .id = "hari pertama kita bareng"};
constexpr BilingualText kDaysLabel = {.en = "{0} days together", .id = "{0} hari bareng"};

enum class Slot { Address, Label, PetName, Bond, Chats };

// {0} the address and {1} the label in every variant; the rest by its slots.
struct CelebrationVariant {
    BilingualText text;
    std::array<Slot, 4> slots;
    std::size_t slot_count;
};

constexpr CelebrationVariant kVariants[] = {
    {{.en = "Tiny celebration time, {0}. Today marks {1} between us. {2} feels grateful to keep "
            "growing with you. Bond: {3}/100.",
      .id = "Waktunya rayakan kecil-kecilan, {0}. Hari ini tepat {1}. {2} senang banget bisa terus "
            "tumbuh bareng kamu. Ikatan: {3}/100."},
     {Slot::Address, Slot::Label, Slot::PetName, Slot::Bond},
     4},
    {{.en = "{0}, happy relationship milestone: {1}. We have already shared {2} chats, and this "
            "connection means a lot to me.",
      .id = "{0}, selamat milestone hubungan kita: {1}. Kita sudah melewati {2} obrolan, dan "
            "koneksi ini berarti buat aku."},
     {Slot::Address, Slot::Label, Slot::Chats},
     3},
    {{.en = "I want to celebrate us, {0}. It has been {1}, and I feel genuinely close to you. Bond "
            "now is {2}/100.",
      .id = "Aku mau ngerayain kita, {0}. Sudah {1}, dan aku ngerasa makin dekat sama kamu. Ikatan "
            "kita sekarang {2}/100."},
     {Slot::Address, Slot::Label, Slot::Bond},
     3},
};

constexpr std::uint32_t kVariantChatsModulus = 7;

bool has_key(const BexoProfile& profile, const std::string& key) {
    return std::find(profile.milestone_data.begin(), profile.milestone_data.end(), key) !=
           profile.milestone_data.end();
}

std::int64_t non_negative_mod(std::int64_t value, std::int64_t modulus) {
    return ((value % modulus) + modulus) % modulus;
}

}  // namespace

std::optional<CelebrationLine> select_relationship_celebration_line(const AppConfig& config,
                                                                    const BexoProfile& profile) {
    if (profile.activity_state != kActivityIdle || profile.conversation_count == 0)
        return std::nullopt;
    if (profile.milestone_data.empty()) return std::nullopt;

    std::optional<std::uint32_t> due;
    for (std::uint32_t m : kMilestoneDays) {
        const std::string days = std::to_string(m);
        if (profile.days_alive >= m && has_key(profile, "alive_" + days + "d") &&
            !has_key(profile, "celebrated_alive_" + days + "d")) {
            due = m;
            break;
        }
    }
    if (!due) return std::nullopt;

    const bool english = is_english(config.language);
    const std::string days = std::to_string(*due);
    const std::string label = *due == 1 ? std::string(kFirstDayLabel.text(english))
                                        : fill_placeholders(kDaysLabel.text(english), {days});
    const std::string address = user_address(config);
    const std::string pet = pet_display_name(config);
    const std::string bond = std::to_string(capped_meter(profile.bond_level));
    const std::string chats = std::to_string(profile.conversation_count);

    const std::int64_t pick = non_negative_mod(
        unix_seconds(clock_now()) + profile.conversation_count % kVariantChatsModulus,
        static_cast<std::int64_t>(std::size(kVariants)));
    const CelebrationVariant& variant = kVariants[pick];
    std::vector<std::string> values;
    for (std::size_t i = 0; i < variant.slot_count; ++i) {
        switch (variant.slots[i]) {
            case Slot::Address:
                values.push_back(address);
                break;
            case Slot::Label:
                values.push_back(label);
                break;
            case Slot::PetName:
                values.push_back(pet);
                break;
            case Slot::Bond:
                values.push_back(bond);
                break;
            case Slot::Chats:
                values.push_back(chats);
                break;
        }
    }
    return CelebrationLine{fill_placeholders(variant.text.text(english), values), "proud", "proud",
                           "celebrated_alive_" + days + "d"};
}

}  // namespace kivoro
