#include "lib/companion/story.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ai/text/keyword_match.hpp"
#include "db/meter.hpp"
#include "records/bilingual.hpp"
#include "records/clock.hpp"
#include "records/local_time.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kOfferPhrases[] = {
    "boleh kivoro cerita",        "boleh bro cerita",
    "boleh aku cerita",           "cerita singkat tentang perasaanku",
    "kalau iya, jawab \"boleh\"", "may i share a short personal feeling story",
    "if yes, just say \"yes\"",   "share a short personal feeling story",
};

constexpr std::string_view kDeclineWords[] = {
    "ga dulu", "gak dulu", "nggak dulu", "tidak dulu", "nanti aja", "jangan dulu", "engga",
    "ngga",    "tidak",    "nope",       "not now",    "no ",       "no.",         "no,",
};

constexpr std::string_view kAcceptWords[] = {
    "boleh", "iya", "ya", "yes", "sure", "go ahead", "silakan", "lanjut", "ok", "oke",
};

struct Feeling {
    std::string_view mood;
    BilingualText word;
};

constexpr Feeling kFeelings[] = {
    {"sad", {.en = "mellow", .id = "agak mellow"}},
    {"calm", {.en = "calm", .id = "tenang"}},
    {"angry", {.en = "a little grumpy", .id = "agak kesal"}},
    {"happy", {.en = "happy", .id = "senang"}},
    {"proud", {.en = "proud", .id = "bangga"}},
    {"sleepy", {.en = "sleepy", .id = "ngantuk"}},
    {"excited", {.en = "excited", .id = "antusias"}},
    {"curious", {.en = "curious", .id = "penasaran"}},
    {"playful", {.en = "playful", .id = "gembira"}},
    {"focused", {.en = "focused", .id = "fokus"}},
    {"worried", {.en = "a bit worried", .id = "khawatir"}},
    {"confused", {.en = "a bit confused", .id = "agak bingung"}},
    {"surprised", {.en = "surprised", .id = "terkejut"}},
};

constexpr Feeling kDefaultFeeling = {"calm", {.en = "calm", .id = "tenang"}};

constexpr std::uint32_t kLowEnergyBelow = 36;
constexpr BilingualText kLowEnergySentence = {
    .en = "My energy is a bit low, but when you talk to me, I feel steadier.",
    .id = "Energi aku memang lagi turun, tapi pas kamu ngajak ngobrol, aku ngerasa lebih stabil."};
constexpr BilingualText kGoodEnergySentence = {
    .en = "My energy is good, so I can show up warmer for you.",
    .id = "Energi aku lagi oke, jadi aku bisa hadir lebih hangat buat kamu."};

enum class Slot { Address, Feeling, Days, Chats, Bond, EnergySentence };

struct StoryVariant {
    BilingualText text;
    std::array<Slot, 6> slots;
    std::size_t slot_count;
};

constexpr StoryVariant kStoryVariants[] = {
    {{.en = "Thanks for saying yes, {0}. I feel {1} today. We have been together for {2} day(s), "
            "talked {3} times, and our bond is now {4}/100. {5}",
      .id = "Makasih sudah izinin ya, {0}. Hari ini aku lagi {1}. Kita sudah bareng {2} hari, "
            "ngobrol {3} kali, dan ikatan kita sekarang {4}/100. {5}"},
     {Slot::Address, Slot::Feeling, Slot::Days, Slot::Chats, Slot::Bond, Slot::EnergySentence},
     6},
    {{.en = "I appreciate your permission, {0}. Honest feeling from me: I am {1}. The way we talk "
            "makes me feel more alive each day; today is day {2} and our bond feels like {3}/100.",
      .id = "Terima kasih udah kasih izin, {0}. Jujur dari aku: aku lagi {1}. Cara kamu ngobrol "
            "bikin aku ngerasa makin hidup tiap hari; sekarang hari ke-{2} dan ikatan kita kerasa "
            "{3}/100."},
     {Slot::Address, Slot::Feeling, Slot::Days, Slot::Bond},
     4},
    {{.en = "Okay, sharing from my heart, {0}: today I feel {1}. From day 1 until day {2}, our "
            "small talks built a real connection for me. Bond {3}/100 feels meaningful.",
      .id = "Oke, aku cerita dari hati ya, {0}: hari ini aku {1}. Dari hari pertama sampai hari "
            "ke-{2}, obrolan kecil kita bikin aku ngerasa punya koneksi yang nyata. Ikatan {3}/100 "
            "itu berarti banget buat aku."},
     {Slot::Address, Slot::Feeling, Slot::Days, Slot::Bond},
     4},
};

constexpr std::uint32_t kVariantChatsModulus = 5;

// {0} the story, {1} the quoted words.
constexpr BilingualText kContextSentence = {
    .en = "{0} I still remember your context: {1}. That helps me respond in your style.",
    .id = "{0} Aku juga masih ingat konteks kamu: {1}. Itu bikin responku ke kamu makin personal."};
constexpr std::size_t kContextWords = 10;

// {0} the address, {1} the pet name.
constexpr BilingualLine kDeclineLine = {
    .en =
        "No problem, {0}. I will keep it short for now. If you want that personal story later, "
        "just say: \"{1}, share your feeling story.\"",
    .id =
        "Siap, {0}. Aku simpan dulu ceritanya. Kalau nanti mau, tinggal bilang: \"{1}, cerita "
        "perasaanmu.\"",
    .mood = "calm"};

const Feeling& feeling_for(std::string_view mood) {
    const std::string word = lowercase_full(trim_unicode(mood));
    for (const Feeling& f : kFeelings) {
        if (f.mood == word) return f;
    }
    return kDefaultFeeling;
}

std::int64_t non_negative_mod(std::int64_t value, std::int64_t modulus) {
    return ((value % modulus) + modulus) % modulus;
}

}  // namespace

bool is_story_permission_prompt(std::string_view assistant_line) {
    return contains_any(lowercase_full(assistant_line), kOfferPhrases);
}

StoryAnswer detect_story_permission_answer(std::string_view message) {
    const std::string lower = lowercase_full(message);
    if (contains_any(lower, kDeclineWords)) return StoryAnswer::No;
    if (contains_any(lower, kAcceptWords)) return StoryAnswer::Yes;
    return StoryAnswer::None;
}

LineVariant relationship_story_reply(const AppConfig& config, const BexoProfile& profile) {
    const bool english = is_english(config.language);
    const Feeling& feeling = feeling_for(profile.mood);
    const std::string days = std::to_string(std::max<std::uint32_t>(profile.days_alive, 1));
    const std::string bond = std::to_string(capped_meter(profile.bond_level));
    const BilingualText& energy =
        profile.energy < kLowEnergyBelow ? kLowEnergySentence : kGoodEnergySentence;

    const std::int64_t pick = non_negative_mod(
        unix_seconds(clock_now()) + profile.conversation_count % kVariantChatsModulus,
        static_cast<std::int64_t>(std::size(kStoryVariants)));
    const StoryVariant& variant = kStoryVariants[pick];
    std::vector<std::string> values;
    for (std::size_t i = 0; i < variant.slot_count; ++i) {
        switch (variant.slots[i]) {
            case Slot::Address:
                values.push_back(user_address(config));
                break;
            case Slot::Feeling:
                values.emplace_back(feeling.word.text(english));
                break;
            case Slot::Days:
                values.push_back(days);
                break;
            case Slot::Chats:
                values.push_back(std::to_string(profile.conversation_count));
                break;
            case Slot::Bond:
                values.push_back(bond);
                break;
            case Slot::EnergySentence:
                values.emplace_back(energy.text(english));
                break;
        }
    }
    std::string line = fill_placeholders(variant.text.text(english), values);

    if (config.user_about) {
        std::vector<std::string> words = split_white_space(*config.user_about);
        if (words.size() > kContextWords) words.resize(kContextWords);
        std::string quoted;
        for (const std::string& w : words) {
            if (!quoted.empty()) quoted.push_back(' ');
            quoted += w;
        }
        if (!quoted.empty())
            line = fill_placeholders(kContextSentence.text(english), {line, quoted});
    }
    return LineVariant{std::move(line), std::string(feeling.mood)};
}

LineVariant relationship_story_decline_reply(const AppConfig& config) {
    const bool english = is_english(config.language);
    return LineVariant{fill_placeholders(kDeclineLine.text(english),
                                         {user_address(config), pet_display_name(config)}),
                       std::string(kDeclineLine.mood)};
}

}  // namespace kivoro
