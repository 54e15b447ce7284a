#include "lib/companion/state_lines.hpp"

#include <string>

#include "db/pet_state.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// {0} the address, {1} the time left.
struct BusyLine {
    std::string_view activity;  // empty: any other state
    BilingualLine line;
};

constexpr BusyLine kBusyLines[] = {
    {kActivityFeeding,
     {.en = "I am still eating now, {0}. I cannot answer properly yet. Give me about {1}, then I "
            "can chat again.",
      .id = "Aku masih makan dulu, {0}. Aku belum bisa jawab pertanyaan dulu. Kasih aku sekitar "
            "{1}, habis itu kita ngobrol lagi.",
      .mood = "happy"}},
    {kActivityResting,
     {.en = "I am still recharging in rest mode, {0}. I cannot answer properly yet. I will be back "
            "in about {1}.",
      .id = "Aku masih mode istirahat recharge, {0}. Aku belum bisa jawab pertanyaan dulu. Aku "
            "balik sekitar {1}.",
      .mood = "sleepy"}},
    {"",
     {.en = "My energy is depleted, {0}. I cannot answer questions now because I must sleep. I "
            "will wake in about {1}.",
      .id = "Energi aku habis, {0}. Aku belum bisa jawab pertanyaan sekarang karena harus tidur. "
            "Aku bangun sekitar {1}.",
      .mood = "sleepy"}},
};

// English: {0} hunger, {1} address. Indonesian also names the pet at {2}.
constexpr BilingualLine kHungryLine = {
    .en =
        "My food reserve is very low now ({0}/100), {1}. I cannot answer properly before a feed. "
        "Please press Feed first, then I will continue.",
    .id =
        "Cadangan makan aku tinggal sedikit banget ({0}/100), {1}. {2} belum bisa jawab pertanyaan "
        "dengan baik sebelum di-feed. Tolong klik Feed dulu ya, habis itu aku lanjut.",
    .mood = "worried"};

}  // namespace

LineVariant busy_state_line(const AppConfig& config, std::string_view activity_state,
                            std::uint32_t seconds) {
    const bool english = is_english(config.language);
    const BusyLine* chosen = &kBusyLines[std::size(kBusyLines) - 1];
    for (const BusyLine& b : kBusyLines) {
        if (b.activity == activity_state) {
            chosen = &b;
            break;
        }
    }
    const std::string address = user_address(config);
    const std::string eta = format_eta(config.language, seconds);
    return LineVariant{fill_placeholders(chosen->line.text(english), {address, eta}),
                       std::string(chosen->line.mood)};
}

LineVariant hungry_state_line(const AppConfig& config, std::uint32_t hunger) {
    const bool english = is_english(config.language);
    const std::string address = user_address(config);
    const std::string pet = pet_display_name(config);
    return LineVariant{
        fill_placeholders(kHungryLine.text(english), {std::to_string(hunger), address, pet}),
        std::string(kHungryLine.mood)};
}

}  // namespace kivoro
