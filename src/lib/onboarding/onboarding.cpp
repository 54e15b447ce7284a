/*
 * Ends onboarding by storing the preferences and deriving from them a set of memories and a first
 * assistant message. The texts come from constant tables and patterns whose numbered places are
 * filled from the stored configuration. Saving, memories, message and snapshot run in that order
 * inside one transaction, and each step returns its error at once, before the commit.
 */
#include "lib/onboarding/onboarding.hpp"

#include <optional>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "lib/app/bootstrap.hpp"
#include "records/bilingual.hpp"

namespace kivoro {

namespace {

// One voice profile with its label in both languages. The profile is the lookup key, so it must
// equal the stored setting exactly.
struct VoiceLabel {
    std::string_view profile;
    std::string_view en;
    std::string_view id;
};

constexpr VoiceLabel kVoiceLabels[] = {
    {.profile = "robot_f1",
     .en = "Robot Female A (cute & cheerful)",
     .id = "Robot Wanita A (imut & gembira)"},
    {.profile = "robot_f2",
     .en = "Robot Female B (soft & sweet)",
     .id = "Robot Wanita B (lembut & manis)"},
    {.profile = "robot_m1",
     .en = "Robot Male A (warm & friendly)",
     .id = "Robot Pria A (hangat & ramah)"},
    {.profile = "robot_m2",
     .en = "Robot Male B (playful & energetic)",
     .id = "Robot Pria B (aktif & seru)"},
    {.profile = "robot_x1",
     .en = "Robot Neutral (tiny playful)",
     .id = "Robot Netral (kecil & playful)"},
};

// One memory to write: the pattern takes the value as {0}, and the function reads that value from
// the configuration. A plain function pointer is enough because the lambdas in the table capture
// nothing.
struct OnboardingMemory {
    std::string_view type;
    std::string_view pattern;
    double importance;
    // The value, or nothing when this memory is skipped.
    std::optional<std::string> (*value)(const AppConfig&);
};

// Stored in this order. Only the user's name and the profile summary come from optional settings
// and can be skipped; the other entries give a value each time, even an empty one.
const OnboardingMemory kOnboardingMemories[] = {
    {"identity", "User preferred name: {0}", 0.95, [](const AppConfig& c) { return c.user_name; }},
    {"identity", "Kivoro preferred name: {0}", 0.85,
     [](const AppConfig& c) -> std::optional<std::string> { return c.poddo_name; }},
    {"preference", "Language: {0}", 0.8,
     [](const AppConfig& c) -> std::optional<std::string> { return c.language; }},
    {"preference", "Voice profile: {0}", 0.8,
     [](const AppConfig& c) -> std::optional<std::string> {
         // Gets the language as stored, while the intro text passes "en" or "id"; for another
         // language the memory therefore holds the general label and the intro a specific one.
         return voice_profile_label(c.language, c.voice_profile);
     }},
    {"preference", "Personality style: {0}", 0.8,
     [](const AppConfig& c) -> std::optional<std::string> { return c.personality_style; }},
    {"preference", "Communication style: {0}", 0.8,
     [](const AppConfig& c) -> std::optional<std::string> { return c.communication_style; }},
    {"identity", "User profile summary: {0}", 0.86,
     [](const AppConfig& c) { return c.user_about; }},
};

// Places: {0} the user's form of address, {1} the pet's name, {2} the voice label, {3} the
// personality style. The Indonesian text must use the same numbers, since both are filled from one
// list.
constexpr std::string_view kIntroEn =
    "Hi {0}, I am {1} \u2014 your living AI friend on desktop. I was born today, and I can feel, "
    "learn, and grow with you. You can ask me for work support, deep talks, ideas, notes, "
    "schedules, web browsing, and fun moments like singing or dancing. I remember your habits so "
    "our conversation feels more personal over time, and every 5 levels I evolve with new style "
    "and energy. Voice: {2}. Personality: {3}.";
constexpr std::string_view kIntroId =
    "Halo {0}, aku {1} \u2014 teman AI hidupmu di desktop. Aku baru lahir hari ini, dan aku bisa "
    "merasa, belajar, lalu tumbuh bareng kamu. Kamu bisa minta aku bantu kerja, diskusi ide, "
    "bikin catatan, jadwal, browsing web, sampai hiburan seperti nyanyi atau dance. Aku bakal "
    "mengingat kebiasaanmu biar obrolan kita makin personal, dan setiap 5 level aku upgrade jadi "
    "makin keren. Suaraku: {2}. Gayaku: {3}.";

// In the tails {0} is the whole finished intro. The "About" pair has one value more, which moves
// the communication style from {1} to {2}.
constexpr std::string_view kTailEn = "{0} Communication style: {1}.";
constexpr std::string_view kTailId = "{0} Gaya komunikasiku: {1}.";
constexpr std::string_view kTailAboutEn =
    "{0} I already know your context: {1}. Communication style: {2}.";
constexpr std::string_view kTailAboutId =
    "{0} Aku juga sudah tahu konteksmu: {1}. Gaya komunikasiku: {2}.";

}  // namespace

// Looks the profile up in the label table. An unknown profile gets a general label in the given
// language; a language that is neither English nor "id" gets the Indonesian general label without
// a lookup.
std::string voice_profile_label(std::string_view language, std::string_view voice_profile) {
    const bool en = is_english(language);
    if (!en && language != "id") return "Suara Robot";
    for (const VoiceLabel& label : kVoiceLabels) {
        if (label.profile == voice_profile) return std::string(en ? label.en : label.id);
    }
    return en ? "Robot Voice" : "Suara Robot";
}

// Builds the message in two passes: the main text is filled first, then set as {0} into the tail
// that fits. A language that is not English gets the Indonesian text.
std::string onboarding_intro_text(const AppConfig& config) {
    const bool en = is_english(config.language);
    const std::string language = en ? "en" : "id";
    const std::string addressee = user_address(config);
    const std::string main = fill_placeholders(
        en ? kIntroEn : kIntroId,
        {addressee, config.poddo_name, voice_profile_label(language, config.voice_profile),
         config.personality_style});
    if (config.user_about) {
        return fill_placeholders(en ? kTailAboutEn : kTailAboutId,
                                 {main, *config.user_about, config.communication_style});
    }
    return fill_placeholders(en ? kTailEn : kTailId, {main, config.communication_style});
}

DbResult<BootstrapPayload> complete_onboarding_step(Database& db, const PreferencesInput& input) {
    auto transaction = Transaction::begin(db);
    if (!transaction) return fail(transaction.error());

    auto config = complete_onboarding(db, input);
    if (!config) return fail(config.error());
    // The values come from the configuration that was just saved, not from the raw input.
    for (const OnboardingMemory& memory : kOnboardingMemories) {
        const std::optional<std::string> value = memory.value(*config);
        if (!value) continue;
        if (auto stored = insert_memory(
                db, memory.type, fill_placeholders(memory.pattern, {*value}), memory.importance);
            !stored) {
            return fail(stored.error());
        }
    }
    if (auto intro = append_message(db, "assistant", onboarding_intro_text(*config), "excited");
        !intro) {
        return fail(intro.error());
    }
    // Built before the commit, so a failing snapshot also leaves the step uncommitted.
    auto payload = build_bootstrap_payload(db);
    if (!payload) return fail(payload.error());
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return payload;
}

}  // namespace kivoro
